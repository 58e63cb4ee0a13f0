#pragma once
// The debugger's protocol front end: Debug Adapter Protocol messages on a channel (standard
// input and output), answered by the debug core. A reader thread takes the requests off
// the channel; the main thread answers them between instructions, while a task is
// stopped, and between passes of the main loop.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "services/debug/debug_core.h"
#include "services/debug/scene_view.h"

namespace kobu::base {
struct HostState;
}


namespace kobu::services::dap {

class DebugSession {
 public:
  // The channel: `read` fills a buffer with what has come (0 at its end), `write` sends
  // bytes (false once the other side has gone).
  using Reader = std::function<std::size_t(char*, std::size_t)>;
  using Writer = std::function<bool(std::string_view)>;
  DebugSession(Reader read, Writer write);
  ~DebugSession();
  DebugSession(const DebugSession&) = delete;
  DebugSession& operator=(const DebugSession&) = delete;

  // Standard input and output.
  static std::unique_ptr<DebugSession> on_standard_streams();
  // The first client to connect to 127.0.0.1:`port`; nothing, with the reason in `error`,
  // when the port cannot be had.
  static std::unique_ptr<DebugSession> on_port(int port, std::string& error);

  // Answers initialize until the client asks to launch; the launch request's kobu
  // options, the game folder last. Nothing when the client went away first.
  std::optional<std::vector<std::string>> wait_for_launch();
  // The answer to the launch request: success, or the reason the game cannot start.
  void answer_launch(const std::string& error);

  // The game's runtime is made: the core to answer with, the state whose quit_flag ends
  // the game when the client disconnects, and the scene the kobu/ requests show (may be
  // null). All outlive the session's use of them (detach before they go). `replayable`:
  // the run can be made again to the same state (headless), so restart is offered.
  void attach(debug::DebugCore& core, base::HostState& state, const debug::SceneView* scene = nullptr,
              bool replayable = false);
  void detach();
  // Run every few milliseconds while a task is stopped (the desktop's message pump, so the
  // window repaints); none by default.
  void set_stopped_pump(std::function<void()> pump) { stopped_pump_ = std::move(pump); }
  // The main loop's boundaries: the game starts (configuration is taken until the client
  // says it is done), a pass ended.
  void game_started();
  void pass_ended();
  // The program ends with `exit_code`: the client is told, and the session lasts until it
  // disconnects.
  void finish(int exit_code, const std::string& last_words);
  // The client asked for the run again (restart): the game that ends now is not the
  // session's end, and the next game_started keeps the breakpoints and sends no
  // `initialized`. Asking clears it.
  bool take_restart();
  // A line for the client's console.
  void output(const std::string& text_utf8, const std::string& category = "console");

 private:
  struct Request;
  void read_loop();
  // Waits for the next request; nothing once the channel has ended.
  std::optional<nlohmann::json> take(bool wait);
  // Waits at most `ms` for the next request; `ended` tells when there are no more.
  std::optional<nlohmann::json> take_within(int ms, bool& ended);
  std::function<void()> stopped_pump_;
  void handle(const nlohmann::json& request);
  void handle_pending();
  void stopped(debug::StopReason reason, std::int32_t slot);
  void send(nlohmann::json message);
  void respond(const nlohmann::json& request, nlohmann::json body);
  void fail(const nlohmann::json& request, const std::string& message);
  void event(const std::string& name, nlohmann::json body);
  void announce_tasks();
  nlohmann::json variables_of(std::int64_t reference);
  std::int64_t reference_for(int kind, std::int32_t slot, std::int32_t id, std::int32_t row);
  // The element a name in a variables container stands for.
  std::optional<debug::DebugCore::ElementName> element_of(std::int64_t reference, const std::string& name);

  Reader read_;
  Writer write_;
  std::mutex write_mutex_;
  std::int64_t seq_ = 1;  // guarded by write_mutex_

  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::deque<nlohmann::json> queue_;  // parsed requests
  bool ended_ = false;                // the channel ended; no more requests
  std::atomic<bool> pending_{false};
  std::thread reader_;

  // The kobu/ requests: the frames, the sprites and the screen.
  void handle_scene(const std::string& command, const nlohmann::json& request, const nlohmann::json& arguments);
  // The breakpoint requests in force, by command (and source), made again after a restart.
  void keep_configuration(const std::string& command, const nlohmann::json& request);
  std::map<std::string, nlohmann::json> configuration_;
  bool replaying_ = false;  // answers are not sent while the configuration is made again
  bool restart_ = false;    // the client asked for the run again
  bool restarted_ = false;  // the game now starting is a restart's
  bool replayable_ = false;
  const debug::SceneView* scene_ = nullptr;

  debug::DebugCore* core_ = nullptr;
  base::HostState* state_ = nullptr;
  std::optional<std::vector<std::string>> launch_args_;
  std::unique_ptr<nlohmann::json> launch_request_;
  bool configured_ = false;
  bool go_on_ = false;         // a stopped task may go on
  bool disconnected_ = false;  // the client said goodbye; nothing more is sent
  bool stop_on_entry_ = false;
  std::vector<bool> announced_;  // the task slots the client was told of
  // The variable containers handed out while stopped: reference - 1 indexes them.
  struct Container {
    int kind = 0;  // see debug_session.cpp
    std::int32_t slot = -1, id = 0, row = 0;
  };
  std::vector<Container> containers_;
  // The objects shown as disassembly: sourceReference - 1 indexes them, for the session.
  std::vector<std::string> disassembled_;
  std::int64_t source_reference(const std::string& object);
  // Code addresses: the object's number in the session (from 1) above 32 bits, the offset
  // below, written in hexadecimal as the protocol's memory references are.
  std::vector<std::string> address_objects_;
  std::string address_of(const std::string& object, std::int32_t offset);
  std::optional<std::pair<std::string, std::int64_t>> parse_address(const std::string& reference);
  nlohmann::json disassembly_source(const std::string& object);
};

}  // namespace kobu::services::dap

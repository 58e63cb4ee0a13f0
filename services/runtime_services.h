#pragma once
// The comforts the runtime offers beyond the engine, as the command line asks for them.
// Each one that is not asked for is never made; the engine sees only the hooks they use.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/kept_keys.h"
#include "services/pacing/game_hold.h"
#include "platform/state_menu_view.h"
#include "services/pacing/pacing.h"
#include "services/text/text_stream.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::platform {
class Speech;
class KanaReadings;
}  // namespace kobu::platform

namespace kobu::services {

namespace pacing {
class Pacing;
}  // namespace pacing
namespace debug {
class DebugCore;
class SceneView;
}
namespace dap {
class DebugSession;
}

namespace backlog {
class Backlog;
}  // namespace backlog
namespace states {
class StateMenu;
struct SlotName;
}  // namespace states

namespace text {
class TextStream;
class TextLog;
class TextLineSink;
}  // namespace text

struct ServiceOptions {
  std::string text_log_path;  // --text-log FILE: disk path, UTF-8
  bool clipboard_hook = false;  // --text-hook clipboard
  int socket_hook_port = -1;    // --text-hook ws[:PORT]; -1 none
  bool speak = false;           // --speak
  pacing::PacingOptions pacing;  // --speed, --fast-forward, --skip-read
  // --dap: the debugging session the game runs in (made before the runtime, since the
  // client's launch request names the game); not owned.
  dap::DebugSession* debugger = nullptr;
  std::string load_state_path;  // --load-state FILE: disk path, UTF-8
  std::string save_state_path;  // --save-state-at MS FILE
  std::int64_t save_state_at_ms = -1;
  int autosave_minutes = 5;  // --autosave-minutes N: an automatic state every N minutes of game time; 0 none
  bool operator==(const ServiceOptions&) const = default;
};

class RuntimeServices {
 public:
  explicit RuntimeServices(const ServiceOptions& options);
  ~RuntimeServices();
  RuntimeServices(const RuntimeServices&) = delete;
  RuntimeServices& operator=(const RuntimeServices&) = delete;

  // Opens what the options name and attaches to the runtime's hooks; what went wrong, or
  // empty. Nothing is attached when it fails.
  std::string attach(engine::Runtime& runtime);
  // What the user should know about what was attached (a part that works less well than
  // it could), one line each.
  const std::vector<std::string>& notes() const { return notes_; }
  // The main loop's pass boundary: the game started at `start_ms`, a pass ended at `now_ms`,
  // and the run has ended.
  void game_started(std::int32_t start_ms);
  void pass_ended(std::int32_t now_ms);
  void game_ended();
  // How fast the game's time runs; null before attach.
  pacing::Pacing* pacing() { return pacing_.get(); }
  // What ended the run early (a save state that could not be restored or written), or empty.
  const std::string& failure() const { return failure_; }
  // What the window title should say for a moment about a quick save or load (CP932), once;
  // empty when there is nothing to say.
  std::string take_title_note() { return std::move(title_note_); }
  // The lines read, on their key; null before attach and where the platform cannot draw it.
  backlog::Backlog* backlog() { return backlog_.get(); }
  // The menu of save-state slots, on its key; null before attach and where the platform
  // cannot draw it.
  states::StateMenu* state_menu() { return state_menu_.get(); }

 private:
  // The kept keys go to the backlog first (all of them while it is open), then to
  // fast-forward.
  class KeptKeys final : public engine::KeptKeyListener {
   public:
    explicit KeptKeys(RuntimeServices& services) : services_(services) {}
    void kept_key(int virtual_key, bool down) override;
    void kept_key_repeated(int virtual_key) override;
    void kept_wheel(int delta) override;
    void kept_click(int x, int y) override;

   private:
    RuntimeServices& services_;
  };

  ServiceOptions options_;
  engine::Runtime* runtime_ = nullptr;
  std::unique_ptr<text::TextStream> stream_;
  std::unique_ptr<pacing::Pacing> pacing_;
  // Made after the pacing and gone before it.
  std::unique_ptr<pacing::GameHold> hold_;
  std::unique_ptr<backlog::Backlog> backlog_;
  std::unique_ptr<states::StateMenu> state_menu_;
  // The last line read, which a state keeps for the menu of slots.
  class LastLine final : public text::TextLineSink {
   public:
    void line_read(const text::TextLine& line) override { utf8 = line.utf8; }
    std::string utf8;
  };
  LastLine last_line_;
  KeptKeys kept_keys_{*this};
  std::int32_t start_ms_ = 0;
  std::string read_lines_path_;  // where --skip-read keeps the lines read
  std::vector<std::unique_ptr<text::TextLineSink>> sinks_;
  std::unique_ptr<platform::Speech> speech_;
  std::unique_ptr<platform::KanaReadings> readings_;
  std::vector<std::string> notes_;
  std::unique_ptr<debug::DebugCore> debug_core_;
  std::unique_ptr<debug::SceneView> scene_view_;
  std::string failure_;
  std::string title_note_;
  void quick_state(std::int32_t request);
  // Saves to or loads from a slot of the save folder's states folder; what went wrong, or
  // empty.
  std::string state_in_slot(bool save, const states::SlotName& slot);
  void autosave(std::int32_t now_ms);
  // The automatic states count their minutes from where the game now stands.
  void restart_autosave_minutes();
  // The save folder's "states" folder (an engine path).
  std::string states_folder();
  // What the menu shows of each of its slots' files.
  std::vector<platform::StateMenuSlot> read_state_slots();
  // The game time the next automatic state is due at.
  std::int64_t autosave_due_ms_ = 0;
  bool state_saved_ = false;
};

}  // namespace kobu::services

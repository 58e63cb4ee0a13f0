/*
 * Speaks the Debug Adapter Protocol for a running game. A reader thread cuts the channel into JSON
 * requests and queues them, answering by itself only what is not a request; the rest is handled by
 * whoever calls the session for the game. A run goes through wait_for_launch, attach,
 * game_started, repeated pass_ended and finish, and take_restart lets a further run use the same
 * session and its kept breakpoints. While the game is stopped, stopped() keeps its caller and
 * serves requests until one sets go_on_. The queue and the output have a mutex each.
 */
#include "services/dap/debug_session.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "base/host_state.h"
#include "platform/net/base64.h"
#include "platform/net/loopback_stream.h"
#include "platform/posix/standard_streams.h"
#include "platform/text/text_encoding.h"
#include "services/dap/message_framing.h"
#include "services/debug/debug_core.h"
#include "vm/limits.h"

namespace kobu::services::dap {
namespace {

using nlohmann::json;

// Thread ids are task slots + 1 (the protocol keeps 0 for none); a frame id holds the
// slot and the frame's depth.
constexpr std::int64_t kFramesPerTask = 1 << 16;
// How often the window is served while the game is stopped: about a display's refresh.
constexpr int kPumpMs = 15;

// The first three are the scopes of a stopped task; kArray is an array opened from a scope, and
// kRow one row of a two-dimensional array.
enum ContainerKind { kLocals, kGlobals, kStack, kArray, kRow };

// Names and values from the core are CP932, while JSON text has to be UTF-8, so what goes out
// passes through here and what comes in through utf8_to_cp932_lossy.
std::string utf8(const std::string& cp932) { return platform::cp932_to_utf8(cp932); }

// The protocol's integers are JSON numbers; anything else, or one outside `low..high`,
// gives nothing.
std::optional<std::int64_t> integer(const json& object, const char* key, std::int64_t low, std::int64_t high) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  // A number written with a fraction, such as 3.0, does not count as an integer here, nor does the
  // string "3"; both give nothing, like a missing key.
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  const std::int64_t v = it->get<std::int64_t>();
  if (v < low || v > high) return std::nullopt;
  return v;
}

// A missing key, a value that is not a string and an object that is none all give the empty
// string, so callers test for emptiness alone.
std::string string_of(const json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The result refers into the request, or to the shared empty object when there are no arguments;
// the request has to outlive it and must not be moved from while it is in use.
const json& arguments_of(const json& request) {
  static const json kNone = json::object();
  const auto it = request.find("arguments");
  return it != request.end() && it->is_object() ? *it : kNone;
}

// Quotes mark a string that holds a value: the text 12 shows as "12" in quotes and the number 12
// without, and an empty value is left unquoted even when its type is String.
std::string shown(const debug::ValueView& v) {
  if (v.type == vm::ValueType::String && !v.empty) return "\"" + utf8(v.text) + "\"";
  return utf8(v.text);
}

std::string type_shown(const debug::ValueView& v) {
  return v.empty ? std::string("empty") : utf8(vm::type_name(v.type));
}

// element_of reads these names back when the client sets or watches a variable, so the two forms,
// "$12" and "$hp (12)", have to stay in step with its parsing.
std::string variable_name(const debug::VariableView& v) {
  return v.name.empty() ? "$" + std::to_string(v.id) : "$" + utf8(v.name) + " (" + std::to_string(v.id) + ")";
}

// Each flag promises requests that handle() answers, and the two filter names are the ones
// setExceptionBreakpoints compares with. The answer goes out before attach() has told whether the
// run can be repeated, so restart is announced in any case and refused later where it cannot be
// done.
json capabilities() {
  return {{"supportsConfigurationDoneRequest", true},
          {"supportsFunctionBreakpoints", true},
          {"supportsInstructionBreakpoints", true},
          {"supportsSteppingGranularity", true},
          {"supportsTerminateRequest", true},
          {"supportsSetVariable", true},
          {"supportsEvaluateForHovers", true},
          {"supportsDataBreakpoints", true},
          {"supportsLoadedSourcesRequest", true},
          {"supportsDisassembleRequest", true},
          {"supportsRestartRequest", true},
          {"exceptionBreakpointFilters",
           {{{"filter", "errors"}, {"label", "Script errors"}, {"description", "Stop before the box of a script error"}},
            {{"filter", "warnings"},
             {"label", "Script warnings"},
             {"description", "Stop before the box of a script warning"}}}}};
}

}  // namespace

DebugSession::DebugSession(Reader read, Writer write) : read_(std::move(read)), write_(std::move(write)) {
  // The thread starts in the body, not among the initialisers, so every member it uses is already
  // constructed when read_loop runs.
  reader_ = std::thread([this] { read_loop(); });
}

// The reader works on this object's members, and destroying a std::thread that is still joinable
// ends the program, so destruction waits here for as long as the client keeps the channel open.
DebugSession::~DebugSession() {
  // The reader ends at the channel's end or after the client's disconnect request.
  if (reader_.joinable()) reader_.join();
}

std::unique_ptr<DebugSession> DebugSession::on_standard_streams() {
  return std::make_unique<DebugSession>(platform::read_standard_input, platform::write_standard_output);
}

std::unique_ptr<DebugSession> DebugSession::on_port(int port, std::string& error) {
  std::shared_ptr<platform::LoopbackStream> stream = platform::LoopbackStream::accept_one(port, error);
  if (!stream) return nullptr;
  // Both functions share the stream, which therefore lives as long as the session holds either of
  // them. When no connection came, nullptr was returned above and the reason is in `error`.
  auto session = std::make_unique<DebugSession>(
      [stream](char* buffer, std::size_t size) { return stream->read(buffer, size); },
      [stream](std::string_view bytes) { return stream->write(bytes); });
  return session;
}

// Runs on the reader thread. Bytes go through FrameReader into whole messages, each is checked to
// be a request with a command, and good ones are queued for take(). Bad ones are answered here,
// and reading goes on after them.
void DebugSession::read_loop() {
  FrameReader frames;
  char buffer[4096];
  bool goodbye = false;
  while (!goodbye) {
    const std::size_t n = read_(buffer, sizeof buffer);
    if (n == 0) break;
    frames.feed(std::string_view(buffer, n));
    // One read may bring several messages or only a piece of one, so frames are taken until none
    // is complete and the rest waits for the next read.
    while (std::optional<FrameReader::Frame> f = frames.next()) {
      if (!f->error.empty()) {
        send({{"type", "response"}, {"request_seq", 0}, {"success", false}, {"command", ""}, {"message", f->error}});
        continue;
      }
      // With exceptions turned off, text that is not JSON gives a discarded value instead of
      // throwing out of the thread.
      json message = json::parse(f->body, nullptr, false);
      if (message.is_discarded() || !message.is_object() || string_of(message, "type") != "request" ||
          string_of(message, "command").empty()) {
        // A message without a usable number is answered with request_seq 0, as a discarded value
        // also yields nothing from integer().
        const std::int64_t seq = integer(message, "seq", 0, INT64_MAX).value_or(0);
        send({{"type", "response"}, {"request_seq", seq}, {"success", false}, {"command", string_of(message, "command")},
              {"message", message.is_discarded() ? "the message is not JSON" : "the message is not a request"}});
        continue;
      }
      // Reading stops after a disconnect. Otherwise the thread would sit in the next read, and the
      // destructor's join would wait for a client that has nothing more to say.
      goodbye = string_of(message, "command") == "disconnect";
      {
        std::lock_guard lock(queue_mutex_);
        queue_.push_back(std::move(message));
      }
      // Lets the game's side see without taking the mutex whether anything waits. It may be set
      // just after the request was already taken; the next take(false) then finds the queue empty
      // and clears it.
      pending_ = true;
      queue_cv_.notify_all();
      if (goodbye) break;
    }
  }
  // The end is told under the mutex, so a waiter cannot miss it between testing its condition and
  // going to sleep. Requests queued before the end stay in the queue and are still handed out.
  std::lock_guard lock(queue_mutex_);
  ended_ = true;
  pending_ = true;
  queue_cv_.notify_all();
}

// Gives the oldest request. With `wait` an empty result means that the channel has ended and the
// queue is used up; without it, only that nothing is there at the moment.
std::optional<json> DebugSession::take(bool wait) {
  std::unique_lock lock(queue_mutex_);
  if (wait) queue_cv_.wait(lock, [&] { return !queue_.empty() || ended_; });
  if (queue_.empty()) {
    pending_ = false;
    return std::nullopt;
  }
  json r = std::move(queue_.front());
  queue_.pop_front();
  // Recomputed under the mutex, so the flag stays up while further requests wait.
  pending_ = !queue_.empty();
  return r;
}

// Waits at most `ms`. An empty result with `ended` false means the time ran out, and with `ended`
// true that no request will come any more.
std::optional<json> DebugSession::take_within(int ms, bool& ended) {
  {
    // The lock is given back at the end of this block, because take() locks the same mutex and a
    // std::mutex cannot be locked twice by one thread. A request that slips in between is simply
    // returned.
    std::unique_lock lock(queue_mutex_);
    queue_cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !queue_.empty() || ended_; });
    ended = queue_.empty() && ended_;
  }
  return take(false);
}

void DebugSession::send(json message) {
  // Both the reader thread and the game's side send. One lock over the numbering and the write
  // keeps the messages whole and their seq values rising in the order they are written.
  std::lock_guard lock(write_mutex_);
  if (disconnected_) return;
  message["seq"] = seq_++;
  // Bytes that are not valid UTF-8 are replaced in the output; by default dump() would throw on
  // them.
  write_(framed(message.dump(-1, ' ', false, json::error_handler_t::replace)));
}

// Silent while a kept configuration is replayed, since those requests were answered in the first
// run. A null body leaves the field out altogether.
void DebugSession::respond(const json& request, json body) {
  if (replaying_) return;
  json r = {{"type", "response"}, {"request_seq", integer(request, "seq", 0, INT64_MAX).value_or(0)}, {"success", true},
            {"command", string_of(request, "command")}};
  if (!body.is_null()) r["body"] = std::move(body);
  send(std::move(r));
}

void DebugSession::fail(const json& request, const std::string& message) {
  if (replaying_) return;
  send({{"type", "response"}, {"request_seq", integer(request, "seq", 0, INT64_MAX).value_or(0)}, {"success", false},
        {"command", string_of(request, "command")}, {"message", message}});
}

// Unlike answers, events are not held back during a replay.
void DebugSession::event(const std::string& name, json body) {
  json e = {{"type", "event"}, {"event", name}};
  if (!body.is_null()) e["body"] = std::move(body);
  send(std::move(e));
}

void DebugSession::output(const std::string& text_utf8, const std::string& category) {
  event("output", {{"category", category}, {"output", text_utf8}});
}

// Serves the client before there is a game: initialize is answered, other requests are refused,
// and launch or attach ends the wait with the program's arguments. Nothing is returned when the
// client disconnects or the channel ends, and then there is no game to start.
std::optional<std::vector<std::string>> DebugSession::wait_for_launch() {
  while (std::optional<json> r = take(true)) {
    const std::string command = string_of(*r, "command");
    if (command == "initialize") {
      respond(*r, capabilities());
    } else if (command == "launch" || command == "attach") {
      const json& a = arguments_of(*r);
      std::vector<std::string> args;
      if (const auto it = a.find("args"); it != a.end() && it->is_array())
        for (const json& s : *it)
          if (s.is_string()) args.push_back(s.get<std::string>());
      // Only the JSON value true counts; a 1 or the string "true" leaves the stop off.
      stop_on_entry_ = a.contains("stopOnEntry") && a["stopOnEntry"] == true;
      // The game comes after the other arguments: args ["-a", "-b"] with game "demo" gives "-a",
      // "-b", "demo".
      if (const std::string game = string_of(a, "game"); !game.empty()) args.push_back(game);
      // The request is kept unanswered until answer_launch knows whether the game could be
      // started. The move comes last because `a` refers into it.
      launch_request_ = std::make_unique<json>(std::move(*r));
      return args;
    } else if (command == "disconnect") {
      respond(*r, nullptr);
      // The answer has to be out before the flag is set, since send() drops everything afterwards.
      // The lock is taken only now because respond() takes the same one.
      std::lock_guard lock(write_mutex_);
      disconnected_ = true;
      return std::nullopt;
    } else {
      fail(*r, "the game is not launched yet");
    }
  }
  return std::nullopt;
}

// Answers the launch request that wait_for_launch kept: success for an empty text, otherwise a
// failure with it. The request is then dropped, so a second call does nothing.
void DebugSession::answer_launch(const std::string& error) {
  if (!launch_request_) return;
  if (error.empty()) respond(*launch_request_, nullptr);
  else fail(*launch_request_, error);
  launch_request_.reset();
}

// Ties the session to one run. Only pointers are kept, so core, state and scene have to live until
// detach(); `scene` may be null, and then the scene requests are refused.
void DebugSession::attach(debug::DebugCore& core, base::HostState& state, const debug::SceneView* scene,
                          bool replayable) {
  core_ = &core;
  state_ = &state;
  scene_ = scene;
  replayable_ = replayable;
  announced_.assign(vm::kMaxTasks, false);
  // The first function is called for a stop and returns only when the game may go on; the second
  // lets requests be answered while the game runs, at the cost of one look at the flag when there
  // are none.
  core.set_listener({[this](debug::StopReason reason, std::int32_t slot) { stopped(reason, slot); },
                     [this] {
                       if (pending_) handle_pending();
                     }});
}

void DebugSession::detach() {
  // The listener's functions hold `this` and read core_, so they are taken off the core before the
  // pointers are cleared. From here on handle() treats the game as ended.
  if (core_) core_->set_listener({});
  core_ = nullptr;
  state_ = nullptr;
  scene_ = nullptr;
  // It served the runtime that goes.
  stopped_pump_ = nullptr;
}

// Tells once whether the client asked for a restart. True also sets restarted_, which makes the
// next game_started() replay the configuration instead of waiting for the client to send it.
bool DebugSession::take_restart() {
  if (!restart_) return false;
  restart_ = false;
  restarted_ = true;
  // The tasks of the run that ended are gone; the new run's are announced as they start.
  for (std::size_t s = 0; s < announced_.size(); ++s)
    if (announced_[s]) event("thread", {{"reason", "exited"}, {"threadId", s + 1}});
  announced_.assign(announced_.size(), false);
  return true;
}

// Remembers the latest breakpoint requests for a restart. Each such request carries a complete
// list, so a newer one replaces the older under the same key. Line breakpoints are complete for
// one source only, hence the source in their key: path "a.s" without a reference gives
// "setBreakpoints", "a.s" and "0", separated by newlines.
void DebugSession::keep_configuration(const std::string& command, const json& request) {
  // A replay walks through configuration_ itself, so nothing may be stored into it meanwhile.
  if (replaying_) return;
  std::string key = command;
  if (command == "setBreakpoints") {
    const json& a = arguments_of(request);
    const json& source = a.contains("source") ? a["source"] : json::object();
    key += "\n" + string_of(source, "path") + "\n" +
           std::to_string(integer(source, "sourceReference", 1, INT64_MAX).value_or(0));
  }
  configuration_[key] = request;
}

// Called when the core is attached and before the game's first instruction. A first run announces
// itself and serves the client until configurationDone; a repeated run puts the kept requests
// through handle() with their answers held back.
void DebugSession::game_started() {
  if (restarted_) {
    // The run made again: the client's breakpoints as they stood, without answers.
    restarted_ = false;
    replaying_ = true;
    for (const auto& [key, request] : configuration_) handle(request);
    replaying_ = false;
  } else {
    event("initialized", nullptr);
    // Breakpoints come before the first instruction runs.
    while (!configured_) {
      // Nothing comes when the channel has ended, also after a disconnect, because the reader
      // stops there. The game then starts without waiting for a configuration.
      std::optional<json> r = take(true);
      if (!r) break;
      handle(*r);
    }
  }
  // Done for both kinds of start, so a restarted game stops at its entry again when the launch
  // asked for it.
  if (stop_on_entry_ && core_) core_->pause(debug::StopReason::Entry);
  announce_tasks();
}

void DebugSession::pass_ended() {
  if (pending_) handle_pending();
  announce_tasks();
}

// Compares the slots in use now with those told last and reports the differences: slot 0 newly in
// use gives "started" for thread 1. A task that ends and is followed by another in the same slot
// between two calls shows no difference.
void DebugSession::announce_tasks() {
  if (!core_) return;
  std::vector<bool> now(vm::kMaxTasks, false);
  for (const auto& [slot, name] : core_->tasks()) now[static_cast<std::size_t>(slot)] = true;
  for (std::size_t s = 0; s < now.size(); ++s)
    if (now[s] != announced_[s]) event("thread", {{"reason", now[s] ? "started" : "exited"}, {"threadId", s + 1}});
  announced_ = std::move(now);
}

// The run is over: the core is let go first, so that requests handled from here on no longer reach
// it, then the last words, the exit code and the end are told.
void DebugSession::finish(int exit_code, const std::string& last_words) {
  detach();
  if (!last_words.empty()) output(last_words + "\n", "stderr");
  event("exited", {{"exitCode", exit_code}});
  event("terminated", nullptr);
  // The client asks what it likes until it disconnects; the game is gone.
  while (!disconnected_) {
    // An ended channel also ends the wait, as no disconnect can come through it any more.
    std::optional<json> r = take(true);
    if (!r) break;
    handle(*r);
  }
}

void DebugSession::handle_pending() {
  while (std::optional<json> r = take(false)) handle(*r);
}

// Called through the listener when the core stops, and keeps the game standing by not returning.
// It tells the client, then handles requests until a continue, a step, a restart or a quit sets
// go_on_.
void DebugSession::stopped(debug::StopReason reason, std::int32_t slot) {
  announce_tasks();
  // Picked by the numeric value of the reason, so the order has to follow that of
  // debug::StopReason.
  static constexpr const char* kReasons[] = {"breakpoint", "step", "pause", "entry", "exception", "data breakpoint"};
  json body = {{"reason", kReasons[static_cast<int>(reason)]}, {"threadId", slot + 1}, {"allThreadsStopped", true}};
  if (reason == debug::StopReason::Exception || reason == debug::StopReason::DataBreakpoint) {
    body["description"] = reason == debug::StopReason::Exception ? "Script report" : "Data breakpoint";
    body["text"] = utf8(core_->stop_text());
  }
  event("stopped", std::move(body));
  // Cleared only now, so that a disconnect or restart handled while the game was running does not
  // end this stop before it begins.
  go_on_ = false;
  while (!go_on_) {
    bool ended = false;
    // With a pump the wait is cut into short pieces so that the window stays served; without one
    // there is nothing else to do, and the wait lasts until a request or the end.
    std::optional<json> r = stopped_pump_ ? take_within(kPumpMs, ended) : take(true);
    if (!r && stopped_pump_ && !ended) {
      stopped_pump_();
      continue;
    }
    if (!r) {
      // The client went away without a word: the game goes on to its end.
      core_->resume();
      break;
    }
    handle(*r);
  }
  // What came to the window up to the moment the game goes on is still the stop's: kept
  // from the game.
  if (stopped_pump_) stopped_pump_();
  // References hold for one stop only, since the variables may change once the game runs.
  // Numbering begins at 1 again with the next stop.
  containers_.clear();
}

// The number is the position in containers_ plus 1, because the protocol uses 0 for a value that
// has nothing to open. The first container of a stop is 1.
std::int64_t DebugSession::reference_for(int kind, std::int32_t slot, std::int32_t id, std::int32_t row) {
  containers_.push_back({kind, slot, id, row});
  return static_cast<std::int64_t>(containers_.size());
}

// Lists what a reference from scopes, or from an earlier list, contains. Arrays and rows get
// references of their own here, so their elements are read only when the client opens them. An
// unknown reference gives an empty list.
json DebugSession::variables_of(std::int64_t reference) {
  json list = json::array();
  if (reference < 1 || reference > static_cast<std::int64_t>(containers_.size()) || !core_) return list;
  // A copy, because reference_for appends to containers_ while `c` is still in use.
  const Container c = containers_[static_cast<std::size_t>(reference - 1)];
  auto add_variable = [&](const debug::VariableView& v) {
    json item = {{"name", variable_name(v)}};
    // One element and no first dimension is a plain variable, shown with its value. Everything
    // else is an array, whose value is only its size.
    if (v.dim1 == 0 && v.elements.size() == 1) {
      item["value"] = shown(v.elements[0]);
      item["type"] = type_shown(v.elements[0]);
      item["variablesReference"] = 0;
    } else {
      // A negative dim1 marks two dimensions: its size is the width of a row and dim2 the number
      // of rows. With dim1 -4 and dim2 3 the value reads "array[4x3]", and it opens into 3 rows of
      // 4.
      const bool two = v.dim1 < 0;
      item["value"] = two ? "array[" + std::to_string(-v.dim1) + "x" + std::to_string(v.dim2) + "]"
                          : "array[" + std::to_string(v.elements.size()) + "]";
      item["type"] = "array";
      item["variablesReference"] = reference_for(kArray, c.kind == kGlobals ? -1 : c.slot, v.id, 0);
      item["indexedVariables"] = two ? v.dim2 : static_cast<std::int64_t>(v.elements.size());
    }
    list.push_back(std::move(item));
  };
  auto add_value = [&](const std::string& name, const debug::ValueView& v) {
    list.push_back({{"name", name}, {"value", shown(v)}, {"type", type_shown(v)}, {"variablesReference", 0}});
  };
  switch (c.kind) {
    case kLocals:
    case kGlobals:
      for (const debug::VariableView& v : core_->variables(c.kind == kGlobals ? -1 : c.slot)) add_variable(v);
      break;
    case kStack: {
      const std::vector<debug::ValueView> stack = core_->parameter_stack(c.slot);
      // Values below the base were put there by the caller: with a base of 2 and three values, [0]
      // and [1] are marked as the caller's and [2] is not.
      const std::int32_t base = core_->frame_base(c.slot);
      for (std::size_t i = 0; i < stack.size(); ++i)
        add_value("[" + std::to_string(i) + "]" + (static_cast<std::int32_t>(i) >= base ? "" : " (caller)"), stack[i]);
      break;
    }
    case kArray:
    case kRow: {
      // Globals carry slot -1 and are looked up by id in the list of all globals; a task's own
      // variable is asked for directly. A variable that cannot be found leaves the list empty.
      const std::optional<debug::VariableView> v =
          c.slot < 0 ? [&] {
            for (const debug::VariableView& g : core_->variables(-1))
              if (g.id == c.id) return std::optional<debug::VariableView>(g);
            return std::optional<debug::VariableView>();
          }()
                     : core_->variable(c.slot, c.id);
      if (!v) break;
      if (v->dim1 < 0 && c.kind == kArray) {
        for (std::int32_t y = 0; y < v->dim2; ++y)
          list.push_back({{"name", "[" + std::to_string(y) + "]"},
                          {"value", "row[" + std::to_string(-v->dim1) + "]"},
                          {"variablesReference", reference_for(kRow, c.slot, c.id, y)},
                          {"indexedVariables", -v->dim1}});
      } else if (v->dim1 < 0) {
        const std::int32_t w = -v->dim1;
        for (std::int32_t x = 0; x < w; ++x) {
          // Rows lie one after another: width 4, row 2 and x 1 give element 1 + 2 * 4 = 9.
          // Positions beyond the elements the view holds are left out.
          const std::size_t k = static_cast<std::size_t>(x + c.row * w);
          if (k < v->elements.size()) add_value("[" + std::to_string(x) + "]", v->elements[k]);
        }
      } else {
        for (std::size_t k = 0; k < v->elements.size(); ++k) add_value("[" + std::to_string(k) + "]", v->elements[k]);
      }
      break;
    }
  }
  return list;
}

// The way back from a name shown by variables_of to the variable and element behind it, for
// setVariable and dataBreakpointInfo. A name that does not have the form its container gives
// yields nothing.
std::optional<debug::DebugCore::ElementName> DebugSession::element_of(std::int64_t reference, const std::string& name) {
  if (reference < 1 || reference > static_cast<std::int64_t>(containers_.size())) return std::nullopt;
  const Container c = containers_[static_cast<std::size_t>(reference - 1)];
  // "[k]" in arrays and rows, "$name (id)" or "$id" in scopes.
  auto number_in = [](const std::string& text, std::size_t from, char end) -> std::optional<std::int32_t> {
    // Everything between `from` and the end character has to be one number that is not negative:
    // "[12]" gives 12, while "[]", "[1x]" and "[-1]" give nothing.
    const std::size_t stop = text.find(end, from);
    if (stop == std::string::npos || stop == from) return std::nullopt;
    std::int32_t n = 0;
    const auto [p, ec] = std::from_chars(text.data() + from, text.data() + stop, n);
    if (ec != std::errc() || p != text.data() + stop || n < 0) return std::nullopt;
    return n;
  };
  switch (c.kind) {
    case kLocals:
    case kGlobals: {
      std::optional<std::int32_t> id;
      // The last " (" is taken, so a variable name that contains one itself does not hide the id.
      // "$12" has no closing bracket, so one is added and the same parser serves both forms.
      if (const std::size_t open = name.rfind(" ("); open != std::string::npos) id = number_in(name, open + 2, ')');
      else if (name.starts_with('$')) id = number_in(name + ")", 1, ')');
      if (!id) return std::nullopt;
      return debug::DebugCore::ElementName{c.kind == kGlobals ? -1 : c.slot, *id, 0};
    }
    case kArray:
    case kRow: {
      const std::optional<std::int32_t> k = name.starts_with('[') ? number_in(name, 1, ']') : std::nullopt;
      if (!k) return std::nullopt;
      std::int32_t element = *k;
      if (c.kind == kRow) {
        // A row's elements are named from 0 within the row, so the width is needed to find the
        // element in the whole array. It stays 0 when the variable is gone, and the name is then
        // refused.
        const std::optional<debug::VariableView> v = c.slot < 0 ? std::nullopt : core_->variable(c.slot, c.id);
        std::int32_t width = v ? -v->dim1 : 0;
        if (c.slot < 0)
          for (const debug::VariableView& g : core_->variables(-1))
            if (g.id == c.id) width = -g.dim1;
        if (width <= 0 || *k >= width) return std::nullopt;
        // Width 4, row 2 and "[1]" give element 9, the same reckoning as in variables_of.
        element = *k + c.row * width;
      }
      return debug::DebugCore::ElementName{c.slot, c.id, element};
    }
    // Values of the parameter stack have no variable behind them, so they can be neither set nor
    // watched.
    default: return std::nullopt;
  }
}

// Packs an object and an offset into one number, as the protocol wants a single address. The
// object's position plus 1 fills the upper 32 bits and the offset the lower: offset 16 in the
// first object is 0x100000010. Objects are only ever appended, so an address handed out keeps its
// meaning.
std::string DebugSession::address_of(const std::string& object, std::int32_t offset) {
  std::size_t index = 0;
  while (index < address_objects_.size() && address_objects_[index] != object) ++index;
  if (index == address_objects_.size()) address_objects_.push_back(object);
  char text[32];
  // The offset goes through an unsigned 32-bit type, or a negative one would spread its sign over
  // the object's half.
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>((static_cast<std::uint64_t>(index + 1) << 32) | static_cast<std::uint32_t>(offset)));
  return text;
}

// Undoes address_of. For 0x100000010 the upper half is 1, the first object, and the lower half is
// the offset 16.
std::optional<std::pair<std::string, std::int64_t>> DebugSession::parse_address(const std::string& reference) {
  // "0x...", as stack frames give them, or "OBJECT:OFFSET" written by hand.
  if (reference.starts_with("0x") || reference.starts_with("0X")) {
    std::uint64_t v = 0;
    const auto [p, ec] = std::from_chars(reference.data() + 2, reference.data() + reference.size(), v, 16);
    if (ec != std::errc() || p != reference.data() + reference.size() || reference.size() == 2) return std::nullopt;
    const std::uint64_t index = v >> 32;
    // The object's number starts at 1, so a plain small value such as 0x10 belongs to no object
    // and is refused.
    if (index < 1 || index > address_objects_.size()) return std::nullopt;
    return std::pair{address_objects_[index - 1], static_cast<std::int64_t>(v & 0xFFFFFFFFu)};
  }
  // The last colon separates the two, so an object name may contain colons. The offset is decimal
  // here: "MAIN:32" is offset 32 in MAIN.
  const std::size_t colon = reference.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::int64_t offset = 0;
  const auto [p, ec] = std::from_chars(reference.data() + colon + 1, reference.data() + reference.size(), offset);
  if (ec != std::errc() || p != reference.data() + reference.size() || colon + 1 == reference.size()) return std::nullopt;
  return std::pair{platform::utf8_to_cp932_lossy(reference.substr(0, colon)), offset};
}

// Numbers objects from 1 in the order they are first shown. Entries stay for the whole session, so
// a breakpoint kept with such a number still finds its object when it is replayed after a restart.
std::int64_t DebugSession::source_reference(const std::string& object) {
  for (std::size_t i = 0; i < disassembled_.size(); ++i)
    if (disassembled_[i] == object) return static_cast<std::int64_t>(i + 1);
  disassembled_.push_back(object);
  return static_cast<std::int64_t>(disassembled_.size());
}

// Carries a number in place of a path, since there is no file to open; the client fetches the text
// with a source request under that number.
json DebugSession::disassembly_source(const std::string& object) {
  return {{"name", utf8(object) + ".o"}, {"sourceReference", source_reference(object)}, {"presentationHint", "deemphasize"},
          {"origin", "disassembly"}};
}

// Carries out one request and answers it. The order of the first branches matters: initialize,
// disconnect and terminate work without a game, the branch for a missing core catches all others,
// and everything below it may use core_.
void DebugSession::handle(const json& request) {
  const std::string command = string_of(request, "command");
  const json& a = arguments_of(request);
  // Taken once at the start, so the checks below refer to the state the request found, even where
  // it resumes the game.
  const bool stopped = core_ && core_->stopped();
  auto thread_slot = [&]() -> std::optional<std::int32_t> {
    const auto id = integer(a, "threadId", 1, vm::kMaxTasks);
    if (!id) return std::nullopt;
    return static_cast<std::int32_t>(*id - 1);
  };
  // Lets stopped() return after this request; the caller has already told the core whether to run
  // on or to step. The answer goes out before the event.
  auto go_on = [&] {
    go_on_ = true;
    respond(request, command == "continue" ? json{{"allThreadsContinued", true}} : json(nullptr));
    event("continued", {{"threadId", core_->stopped_slot() + 1}, {"allThreadsContinued", true}});
  };

  if (command == "initialize") {
    respond(request, capabilities());
  } else if (command == "disconnect" || command == "terminate") {
    // The game ends the way a quit request ends it; a stopped task goes on to see it.
    if (state_ && state_->quit_flag == 0) state_->quit_flag = 1;
    if (core_) core_->resume();
    // Ends the loop in stopped() if the game stands. While the game runs it has no effect, as the
    // next stop clears it first.
    go_on_ = true;
    respond(request, nullptr);
    if (command == "disconnect") {
      // Set after the answer, as nothing is sent once the flag is up. It is also what ends the
      // loop in finish().
      std::lock_guard lock(write_mutex_);
      disconnected_ = true;
    }
  } else if (!core_) {
    // Without a game an empty list of threads is a proper answer; other requests need the core and
    // fail.
    if (command == "threads") respond(request, {{"threads", json::array()}});
    else fail(request, "the game has ended");
  } else if (command == "configurationDone") {
    // Ends the wait in game_started, after which the first instruction may run.
    configured_ = true;
    respond(request, nullptr);
  } else if (command == "setBreakpoints") {
    keep_configuration(command, request);
    const json& source = a.contains("source") ? a["source"] : json::object();
    const std::string path = string_of(source, "path");
    const std::optional<std::int64_t> reference = integer(source, "sourceReference", 1, INT64_MAX);
    std::vector<int> lines;
    if (const auto it = a.find("breakpoints"); it != a.end() && it->is_array())
      for (const json& b : *it)
        if (const auto line = integer(b, "line", 1, INT32_MAX)) lines.push_back(static_cast<int>(*line));
    if (path.empty() && !reference) return fail(request, "setBreakpoints needs source.path or source.sourceReference");
    // References are numbers given out by source_reference, so any above the count was never
    // handed out.
    if (reference && *reference > static_cast<std::int64_t>(disassembled_.size())) return fail(request, "no such source");
    // The objects of the tasks running now are looked at, so their maps are known.
    for (const auto& [slot, name] : core_->tasks()) core_->line_map(name);
    const std::vector<std::optional<int>> landed =
        reference ? core_->set_disassembly_breakpoints(disassembled_[static_cast<std::size_t>(*reference - 1)], lines)
                  : core_->set_line_breakpoints(path, lines);
    json list = json::array();
    // `landed` runs parallel to `lines`. The line the core gives back is reported, not the one
    // asked for, so that the client can move its mark.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (landed[i]) list.push_back({{"verified", true}, {"line", *landed[i]}});
      else list.push_back({{"verified", false}, {"line", lines[i]}, {"message", "no loaded script has code there yet"}});
    }
    respond(request, {{"breakpoints", list}});
  } else if (command == "setFunctionBreakpoints") {
    keep_configuration(command, request);
    std::vector<std::string> labels;
    json list = json::array();
    if (const auto it = a.find("breakpoints"); it != a.end() && it->is_array())
      for (const json& b : *it) {
        // A function breakpoint stands on a script label, which the core knows in CP932.
        labels.push_back(platform::utf8_to_cp932_lossy(string_of(b, "name")));
        list.push_back({{"verified", true}});
      }
    core_->set_label_breakpoints(labels);
    respond(request, {{"breakpoints", list}});
  } else if (command == "setInstructionBreakpoints") {
    keep_configuration(command, request);
    // Grouped by object because the core takes the offsets of one object in a single call; the set
    // drops duplicates.
    std::map<std::string, std::set<std::int32_t>> by_object;
    json list = json::array();
    if (const auto it = a.find("breakpoints"); it != a.end() && it->is_array())
      for (const json& b : *it) {
        const auto address = parse_address(string_of(b, "instructionReference"));
        // The address and the extra offset are added: 0x100000010 with offset 4 means 20 in the
        // first object. An address that cannot be read gives -1, which the range check turns into
        // an unverified entry.
        const std::int64_t offset = address ? address->second + integer(b, "offset", INT32_MIN, INT32_MAX).value_or(0) : -1;
        const bool ok = address && offset >= 0 && offset <= INT32_MAX;
        if (ok) by_object[address->first].insert(static_cast<std::int32_t>(offset));
        list.push_back({{"verified", ok}});
      }
    for (const auto& [object, offsets] : by_object) core_->set_offset_breakpoints(object, offsets);
    respond(request, {{"breakpoints", list}});
  } else if (command == "setExceptionBreakpoints") {
    keep_configuration(command, request);
    // Both start as off, so an empty list of filters switches the stops off. A filter that is not
    // known is answered as unverified and changes nothing.
    bool errors = false, warnings = false;
    json list = json::array();
    if (const auto it = a.find("filters"); it != a.end() && it->is_array())
      for (const json& f : *it) {
        const bool known = f == "errors" || f == "warnings";
        errors = errors || f == "errors";
        warnings = warnings || f == "warnings";
        list.push_back({{"verified", known}});
      }
    core_->set_report_stops(errors, warnings);
    respond(request, {{"breakpoints", list}});
  } else if (command == "threads") {
    json list = json::array();
    for (const auto& [slot, name] : core_->tasks())
      list.push_back({{"id", slot + 1}, {"name", "task " + std::to_string(slot) + ": " + utf8(name)}});
    respond(request, {{"threads", list}});
  } else if (command == "stackTrace") {
    const std::optional<std::int32_t> slot = thread_slot();
    if (!slot) return fail(request, "no such thread");
    const std::vector<debug::CodePlace> frames = core_->stack_trace(*slot);
    json list = json::array();
    for (std::size_t d = 0; d < frames.size(); ++d) {
      const debug::CodePlace& f = frames[d];
      // Slot 2 at depth 3 gives 2 * 65536 + 3 + 1 = 131076. The added 1 keeps ids above 0, which
      // the requests that take a frameId require.
      json frame = {{"id", *slot * kFramesPerTask + static_cast<std::int64_t>(d) + 1},
                    {"name", utf8(f.object) + ":" + std::to_string(f.offset)},
                    {"line", f.line},
                    {"column", f.line > 0 ? 1 : 0},
                    {"instructionPointerReference", address_of(f.object, f.offset)}};
      // A frame without script source points at its disassembly by number, one with source at the
      // path. If there is neither, the frame has only its name and address.
      if (f.disassembly) {
        frame["source"] = disassembly_source(f.object);
      } else if (!f.source.empty()) {
        const std::size_t slash = f.source.find_last_of('/');
        frame["source"] = {{"name", slash == std::string::npos ? f.source : f.source.substr(slash + 1)}, {"path", f.source}};
      }
      list.push_back(std::move(frame));
    }
    respond(request, {{"stackFrames", list}, {"totalFrames", list.size()}});
  } else if (command == "scopes") {
    const auto frame = integer(a, "frameId", 1, static_cast<std::int64_t>(vm::kMaxTasks) * kFramesPerTask);
    if (!frame || !stopped) return fail(request, stopped ? "no such frame" : "the game is running");
    // Undoes the frame id: (131076 - 1) / 65536 is slot 2. The depth is dropped, because the
    // containers made below belong to the task and not to a single frame.
    const auto slot = static_cast<std::int32_t>((*frame - 1) / kFramesPerTask);
    respond(request, {{"scopes",
                       {{{"name", "Locals"}, {"variablesReference", reference_for(kLocals, slot, 0, 0)}, {"expensive", false}},
                        {{"name", "Globals"}, {"variablesReference", reference_for(kGlobals, -1, 0, 0)}, {"expensive", false}},
                        {{"name", "Parameter stack"},
                         {"variablesReference", reference_for(kStack, slot, 0, 0)},
                         {"expensive", false}}}}});
  } else if (command == "variables") {
    // 0 is let through and gives an empty list, as it stands for a value that cannot be opened.
    const auto reference = integer(a, "variablesReference", 0, INT64_MAX);
    if (!reference || !stopped) return fail(request, stopped ? "variablesReference is missing" : "the game is running");
    respond(request, {{"variables", variables_of(*reference)}});
  } else if (command == "continue") {
    if (!stopped) return fail(request, "the game is running");
    core_->resume();
    go_on();
  } else if (command == "next" || command == "stepIn" || command == "stepOut") {
    const std::optional<std::int32_t> slot = thread_slot();
    if (!stopped || !slot) return fail(request, stopped ? "no such thread" : "the game is running");
    // Steps go by line unless the client asks for instructions, as it does from a disassembly
    // view. Stepping out is the same for both.
    const bool by_instruction = string_of(a, "granularity") == "instruction";
    debug::StepKind kind = command == "stepOut"  ? debug::StepKind::Out
                           : command == "next"   ? (by_instruction ? debug::StepKind::OverInstruction : debug::StepKind::Over)
                           : by_instruction      ? debug::StepKind::Instruction
                                                 : debug::StepKind::Line;
    core_->step(*slot, kind);
    go_on();
  } else if (command == "evaluate") {
    if (!stopped) return fail(request, "the game is running");
    // Without a frame the expression is read in the task that stopped; a frameId chooses the task
    // it belongs to.
    std::int32_t slot = core_->stopped_slot();
    if (const auto frame = integer(a, "frameId", 1, static_cast<std::int64_t>(vm::kMaxTasks) * kFramesPerTask))
      slot = static_cast<std::int32_t>((*frame - 1) / kFramesPerTask);
    const std::optional<debug::ValueView> v = core_->evaluate(slot, platform::utf8_to_cp932_lossy(string_of(a, "expression")));
    if (!v) return fail(request, "not a variable, an element, a label or a value: " + string_of(a, "expression"));
    respond(request, {{"result", shown(*v)}, {"type", type_shown(*v)}, {"variablesReference", 0}});
  } else if (command == "setVariable") {
    if (!stopped) return fail(request, "the game is running");
    const auto reference = integer(a, "variablesReference", 1, INT64_MAX);
    const std::optional<debug::DebugCore::ElementName> element =
        reference ? element_of(*reference, string_of(a, "name")) : std::nullopt;
    if (!element) return fail(request, "no such variable or element");
    // The core returns a reason only when the value could not be set, and that text becomes the
    // failure's message.
    if (const auto why = core_->set_element(*element, platform::utf8_to_cp932_lossy(string_of(a, "value"))))
      return fail(request, *why);
    // Read back from the core, so the client shows what the variable now holds and not what was
    // typed.
    const std::optional<debug::ValueView> v = core_->element_view(*element);
    json body = {{"variablesReference", 0}};
    if (v) {
      body["value"] = shown(*v);
      body["type"] = type_shown(*v);
    }
    respond(request, body);
  } else if (command == "dataBreakpointInfo") {
    const auto reference = integer(a, "variablesReference", 1, INT64_MAX);
    const std::optional<debug::DebugCore::ElementName> element =
        reference ? element_of(*reference, string_of(a, "name")) : std::nullopt;
    // A null dataId is the protocol's way to say that something cannot be watched, so this is a
    // successful answer and not a failure.
    if (!element) return respond(request, {{"dataId", nullptr}, {"description", "only variables and elements can be watched"}});
    // Slot, variable and element joined by colons: the first element of global 12 is "-1:12:0".
    // setDataBreakpoints takes the id apart again.
    respond(request, {{"dataId", std::to_string(element->slot) + ":" + std::to_string(element->id) + ":" +
                                     std::to_string(element->element)},
                      {"description", "when " + string_of(a, "name") + " is written"},
                      {"accessTypes", {"write"}},
                      {"canPersist", false}});
  } else if (command == "setDataBreakpoints") {
    keep_configuration(command, request);
    std::vector<debug::DebugCore::ElementName> watches;
    json list = json::array();
    if (const auto it = a.find("breakpoints"); it != a.end() && it->is_array())
      for (const json& b : *it) {
        int slot = 0, id = 0, element = 0;
        char end = 0;
        const std::string data = string_of(b, "dataId");
        // The trailing %c catches anything after the third number: "1:2:3" fills three fields and
        // passes, "1:2:3x" fills four and does not. The ranges are checked as well, because the id
        // comes back from the client; slot -1 stands for the globals.
        const bool ok = std::sscanf(data.c_str(), "%d:%d:%d%c", &slot, &id, &element, &end) == 3 && slot >= -1 &&
                        slot < vm::kMaxTasks && id >= 0 && id < vm::kMaxVariables && element >= 0;
        if (ok) watches.push_back({slot, id, element});
        list.push_back({{"verified", ok}});
      }
    core_->set_watches(watches);
    respond(request, {{"breakpoints", list}});
  } else if (command == "disassemble") {
    const auto address = parse_address(string_of(a, "memoryReference"));
    // The bounds on the count and on the instruction offset keep one request from asking for an
    // endless list.
    const auto count = integer(a, "instructionCount", 0, 100000);
    if (!address || !count) return fail(request, "disassemble needs a memoryReference of a code address and an instructionCount");
    const std::int64_t start = address->second + integer(a, "offset", INT32_MIN, INT32_MAX).value_or(0);
    const std::vector<debug::DebugCore::Instruction>& code = core_->instructions(address->first);
    // Finds the first instruction at or after the start, so an address inside an instruction leads
    // to the following one.
    std::int64_t first = 0;
    while (first < static_cast<std::int64_t>(code.size()) && code[static_cast<std::size_t>(first)].offset < start) ++first;
    // This offset counts instructions, not bytes, and may lead before the first or past the last
    // one.
    first += integer(a, "instructionOffset", -100000, 100000).value_or(0);
    json list = json::array();
    // The list always has as many entries as were asked for, as the protocol demands. With 3
    // instructions, first at -1 and a count of 5, the first and the last entry are fillers and the
    // three between them are real.
    for (std::int64_t i = first; i < first + *count; ++i) {
      if (i < 0 || i >= static_cast<std::int64_t>(code.size())) {
        // Past either end: places the client may show as nothing.
        const std::int64_t edge = i < 0 ? 0 : (code.empty() ? 0 : code.back().offset + 1);
        // Fillers before the code carry offset 0, those after it the offset just past the start of
        // the last instruction.
        list.push_back({{"address", address_of(address->first, static_cast<std::int32_t>(std::min<std::int64_t>(edge, INT32_MAX)))},
                        {"instruction", ""},
                        {"presentationHint", "invalid"}});
        continue;
      }
      const debug::DebugCore::Instruction& in = code[static_cast<std::size_t>(i)];
      json item = {{"address", address_of(address->first, in.offset)}, {"instruction", in.text}};
      const debug::CodePlace place = core_->place(address->first, in.offset);
      if (place.line > 0) {
        item["line"] = place.line;
        // Where the path has no slash, find_last_of gives npos, and npos + 1 is 0, so the whole
        // path becomes the name.
        item["location"] = place.disassembly ? disassembly_source(place.object)
                                             : json{{"name", place.source.substr(place.source.find_last_of('/') + 1)},
                                                    {"path", place.source}};
      }
      list.push_back(std::move(item));
    }
    respond(request, {{"instructions", list}});
  } else if (command == "source") {
    std::optional<std::int64_t> reference = integer(a, "sourceReference", 1, INT64_MAX);
    // The number inside `source` goes before the one beside it, which serves only when the former
    // is missing. With neither the value becomes 0 and is refused below.
    if (a.contains("source")) reference = integer(a["source"], "sourceReference", 1, INT64_MAX).value_or(reference.value_or(0));
    if (!reference || *reference < 1 || *reference > static_cast<std::int64_t>(disassembled_.size()))
      return fail(request, "no such source");
    const std::string* text = core_->disassembly(disassembled_[static_cast<std::size_t>(*reference - 1)]);
    if (!text) return fail(request, "the object cannot be read");
    respond(request, {{"content", *text}, {"mimeType", "text/x-kobu-asm"}});
  } else if (command == "loadedSources") {
    for (const auto& [slot, name] : core_->tasks()) core_->line_map(name);
    json list = json::array();
    for (const std::string& object : core_->objects()) {
      // An object the core has a disassembly for is listed by number; any other is listed by the
      // source paths in its line map, and one with neither is left out.
      if (core_->disassembly(object)) {
        list.push_back(disassembly_source(object));
      } else if (const tools::assembly::LineMap* map = core_->line_map(object)) {
        for (const std::string& path : map->sources) {
          const std::size_t slash = path.find_last_of('/');
          list.push_back({{"name", slash == std::string::npos ? path : path.substr(slash + 1)}, {"path", path}});
        }
      }
    }
    respond(request, {{"sources", list}});
  } else if (command == "pause") {
    // Asking for a pause while the game already stands is answered as a success and changes
    // nothing.
    if (!stopped) core_->pause();
    respond(request, nullptr);
  } else if (command == "restart") {
    if (!replayable_) return fail(request, "restart makes headless runs again; this one is on the desktop");
    // The game ends the way terminate ends it, and the program starts it again.
    restart_ = true;
    // A quit flag that is already set keeps its value. take_restart() later reports the wish to
    // the caller, once the run has ended.
    if (state_->quit_flag == 0) state_->quit_flag = 1;
    core_->resume();
    go_on_ = true;
    respond(request, nullptr);
  } else if (command.starts_with("kobu/")) {
    handle_scene(command, request, a);
  } else {
    fail(request, "the request " + command + " is not known");
  }
}

// Answers the session's own requests, which are no part of the protocol: frames, sprites and the
// screen's picture. They only read the scene and do not need the game to be stopped.
void DebugSession::handle_scene(const std::string& command, const json& request, const json& a) {
  if (!scene_) return fail(request, "the scene cannot be shown in this run");
  if (command == "kobu/frames") {
    // Without a frame number the answer is the list of frames; with one it is that frame's
    // picture.
    if (!a.contains("frame")) {
      json list = json::array();
      for (const debug::FrameSummary& f : scene_->frames())
        list.push_back({{"frame", f.number}, {"width", f.width}, {"height", f.height}, {"bits", f.bits}, {"alpha", f.alpha}});
      return respond(request, {{"frames", list}});
    }
    // A number of the wrong type or range leaves both values empty and ends in the same failure as
    // an unknown frame.
    const auto number = integer(a, "frame", 0, INT32_MAX);
    const std::optional<std::vector<std::uint8_t>> png =
        number ? scene_->frame_png(static_cast<std::int32_t>(*number)) : std::nullopt;
    if (!png) return fail(request, "no such frame: " + a["frame"].dump());
    // The picture comes without its description, so the frame's summary is looked up by number to
    // go with it.
    for (const debug::FrameSummary& f : scene_->frames())
      if (f.number == *number)
        return respond(request, {{"frame", f.number},
                                 {"width", f.width},
                                 {"height", f.height},
                                 {"bits", f.bits},
                                 {"alpha", f.alpha},
                                 {"mimeType", "image/png"},
                                 {"data", platform::base64_encode(*png)}});
    fail(request, "no such frame");
  } else if (command == "kobu/sprites") {
    json list = json::array();
    for (const debug::SpriteSummary& s : scene_->sprites())
      list.push_back({{"sprite", s.number},
                      {"frame", s.frame},
                      {"x", s.x},
                      {"y", s.y},
                      {"width", s.width},
                      {"height", s.height},
                      {"source", {{"x", s.src_x}, {"y", s.src_y}, {"width", s.src_width}, {"height", s.src_height}}},
                      {"screenX", s.screen_x},
                      {"screenY", s.screen_y},
                      {"layer", s.layer},
                      {"priority", s.priority},
                      {"alpha", s.alpha},
                      {"blendMode", s.blend_mode},
                      {"blendModeName", debug::blend_mode_name(s.blend_mode)},
                      {"angle", s.angle},
                      {"visible", s.visible}});
    respond(request, {{"sprites", list}});
  } else if (command == "kobu/screen") {
    // Fewer than 24 bytes cannot hold both sizes, as the height takes bytes 20 to 23; an empty
    // picture is caught by the same check.
    const std::vector<std::uint8_t> png = scene_->screen_png();
    // The size from the PNG's header (IHDR: width and height, big-endian, from byte 16).
    if (png.size() < 24) return fail(request, "the window shows no picture yet");
    auto be32 = [&](std::size_t at) {
      // The bytes 0, 0, 2 and 128 give 2 * 256 + 128 = 640. The first byte is widened before its
      // shift, so a high bit in it cannot make the result negative.
      return static_cast<std::int64_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
    };
    respond(request, {{"width", be32(16)}, {"height", be32(20)}, {"mimeType", "image/png"},
                      {"data", platform::base64_encode(png)}});
  } else {
    fail(request, "the request " + command + " is not known");
  }
}

}  // namespace kobu::services::dap

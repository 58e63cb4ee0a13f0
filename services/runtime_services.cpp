#include "services/runtime_services.h"

#include <cstdio>

#include "data/save_folder.h"
#include "base/message_pump.h"
#include "engine/runtime.h"
#include "platform/text/text_encoding.h"
#include "services/states/save_states.h"
#include "services/states/state_menu.h"
#include "services/states/state_slots.h"

#include "engine/runtime.h"
#include "services/dap/debug_session.h"
#include "services/debug/debug_core.h"
#include "services/debug/scene_view.h"
#include "services/backlog/backlog.h"
#include "services/text/text_hooks.h"
#include "services/text/speech_reader.h"
#include "services/text/text_log.h"
#include "services/text/text_stream.h"

namespace kobu::services {
namespace {

// What the window title says for a moment after a save or load the player asked for (CP932).
std::string state_note(bool save, bool done) {
  return platform::sjis(save ? (done ? " - ステートを保存しました" : " - ステートを保存できませんでした")
                             : (done ? " - ステートを読み込みました" : " - ステートを読み込めませんでした"));
}

}  // namespace

RuntimeServices::RuntimeServices(const ServiceOptions& options) : options_(options) {}

RuntimeServices::~RuntimeServices() {
  if (options_.debugger) options_.debugger->detach();
  if (runtime_ && options_.debugger) runtime_->diagnostics.set_line_listener({});
  debug_core_.reset();
  if (runtime_ && runtime_->text_events == stream_.get()) runtime_->text_events = nullptr;
  if (runtime_ && runtime_->kept_keys == &kept_keys_) runtime_->kept_keys = nullptr;
  // Closed first, the backlog and the menu give the clock and the input back.
  backlog_.reset();
  state_menu_.reset();
  hold_.reset();
  // The readers go before the voice they speak with.
  sinks_.clear();
}

std::string RuntimeServices::attach(engine::Runtime& runtime) {
  std::vector<std::unique_ptr<text::TextLineSink>> sinks;
  if (!options_.text_log_path.empty()) {
    auto log = std::make_unique<text::TextLog>(options_.text_log_path);
    if (!log->is_open()) return "cannot write the text log " + options_.text_log_path + ": " + log->error();
    sinks.push_back(std::move(log));
  }
  if (options_.socket_hook_port >= 0) {
    std::string error;
    std::unique_ptr<platform::WebSocketServer> server = platform::WebSocketServer::listen(options_.socket_hook_port, error);
    if (!server) return "the text hook " + error + " (is another program using the port? ws:PORT picks another)";
    sinks.push_back(std::make_unique<text::SocketHook>(std::move(server)));
  }
  if (options_.speak) {
    std::string error;
    speech_ = runtime.platform.create_speech(error);
    if (!speech_) return "cannot speak: " + error;
    readings_ = platform::KanaReadings::open(error);
    if (!readings_) notes_.push_back("--speak reads kanji as they are written: " + error);
    sinks.push_back(std::make_unique<text::SpeechReader>(*speech_, readings_.get()));
  }
  if (options_.clipboard_hook) sinks.push_back(std::make_unique<text::ClipboardHook>(runtime.platform.windows()));
  // Fast-forward is always there, on its key; --speed and --skip-read change how it goes.
  pacing_ = std::make_unique<pacing::Pacing>(
      options_.pacing, runtime.platform.clock(), runtime.platform.trace(),
      pacing::fast_forward_key(runtime.platform.system().read_settings_key(pacing::kKeysSettingsKey)));
  hold_ = std::make_unique<pacing::GameHold>(*pacing_, runtime.platform.windows());
  std::vector<int> kept = {pacing_->key()};
  // The backlog too is always there, where the platform can show it.
  if (platform::BacklogView* view = runtime.platform.backlog_view()) {
    backlog_ = std::make_unique<backlog::Backlog>(
        backlog::BacklogHost{*view, *hold_, runtime.platform.trace(),
                             [&runtime] { return runtime.state.main_window; },
                             [this, &runtime] { return runtime.diagnostics.clock_ms() - start_ms_; }},
        backlog::backlog_key(runtime.platform.system().read_settings_key(pacing::kKeysSettingsKey)));
    kept.push_back(backlog_->key());
  }
  if (platform::StateMenuView* view = runtime.platform.state_menu_view()) {
    state_menu_ = std::make_unique<states::StateMenu>(
        states::StateMenuHost{*view, *hold_, runtime.platform.trace(),
                              [&runtime] { return runtime.state.main_window; },
                              [this] { return read_state_slots(); }},
        states::state_menu_key(runtime.platform.system().read_settings_key(pacing::kKeysSettingsKey)));
    kept.push_back(state_menu_->key());
  }
  runtime.platform.windows().set_kept_keys(std::move(kept));
  runtime.kept_keys = &kept_keys_;

  {
    // The stream is always there: every state keeps the last line read.
    sinks_ = std::move(sinks);
    stream_ = std::make_unique<text::TextStream>();
    stream_->add_sink(last_line_);
    for (const auto& sink : sinks_) stream_->add_sink(*sink);
    if (options_.pacing.skip_read) stream_->add_sink(*pacing_);
    if (backlog_) stream_->add_sink(*backlog_);
    runtime.text_events = stream_.get();
  }
  if (options_.debugger) {
    debug_core_ = std::make_unique<debug::DebugCore>(runtime.machine);
    // A stop stands the game still the way the backlog does: its time and its input.
    debug_core_->set_hold([this](bool on) { hold_->hold(pacing::Holder::Debugger, on); });
    scene_view_ = std::make_unique<debug::SceneView>(runtime);
    // A headless run is the same every time from the same input: it can be made again.
    options_.debugger->attach(*debug_core_, runtime.state, scene_view_.get(), runtime.platform.name() == "headless");
    dap::DebugSession* session = options_.debugger;
    runtime.diagnostics.set_line_listener([session](std::string_view line) { session->output(std::string(line) + "\n"); });
    // On the desktop the window keeps answering while the game is stopped: it repaints, and
    // the input it gets is kept from the game. A headless run has no one to repaint for, and
    // its messages wait for the game's time to move.
    if (runtime.platform.name() != "headless")
      session->set_stopped_pump([&runtime] { base::pump_messages(runtime.platform.windows()); });
  }
  runtime_ = &runtime;
  return {};
}

void RuntimeServices::game_started(std::int32_t start_ms) {
  if (runtime_ && !options_.load_state_path.empty()) {
    failure_ = states::load_state(*runtime_, options_.load_state_path, &last_line_.utf8, stream_.get());
    // A state that cannot be restored ends the run before the game plays a pass.
    if (!failure_.empty()) runtime_->state.quit_flag = 1;
    else start_ms = runtime_->diagnostics.game_start_ms();
  }
  start_ms_ = start_ms;
  if (stream_) stream_->set_origin(start_ms);
  if (runtime_) restart_autosave_minutes();
  // The save folder is known once the game's settings are read.
  if (options_.pacing.skip_read && runtime_) {
    read_lines_path_ = data::save_folder(runtime_->settings, runtime_->platform.files()) + "\\" +
                       std::string(pacing::kReadLinesFile);
    pacing_->read_lines().load(runtime_->platform.files(), read_lines_path_);
  }
  if (options_.debugger) options_.debugger->game_started();
}

void RuntimeServices::pass_ended(std::int32_t now_ms) {
  if (stream_) stream_->tick(now_ms);
  if (options_.debugger) options_.debugger->pass_ended();
  if (runtime_ && !state_saved_ && options_.save_state_at_ms >= 0 &&
      std::int64_t{now_ms} - runtime_->diagnostics.game_start_ms() >= options_.save_state_at_ms) {
    state_saved_ = true;
    failure_ = states::save_state(*runtime_, options_.save_state_path, last_line_.utf8, stream_.get());
    if (!failure_.empty()) runtime_->state.quit_flag = 1;
  }
  if (!runtime_) return;
  if (runtime_->state.quick_state_request != 0) {
    const std::int32_t request = runtime_->state.quick_state_request;
    runtime_->state.quick_state_request = 0;
    // What is saved is the game's own picture, without the menu over it.
    if (state_menu_) state_menu_->close();
    quick_state(request);
  }
  if (state_menu_) {
    if (const std::optional<states::StateRequest> r = state_menu_->take_request()) {
      title_note_ = state_note(r->save, state_in_slot(r->save, r->slot).empty());
    }
  }
  autosave(now_ms);
}

void RuntimeServices::quick_state(std::int32_t request) {
  const bool save = request == 1;
  title_note_ = state_note(save, state_in_slot(save, {states::SlotName::Kind::Quick, 1}).empty());
}

std::vector<platform::StateMenuSlot> RuntimeServices::read_state_slots() {
  platform::FileSystem& files = runtime_->platform.files();
  const std::string folder = states_folder() + "\\";
  const states::StateExpectation expected{states::program_version(), states::game_identity(*runtime_)};
  std::vector<platform::StateMenuSlot> slots;
  std::vector<std::uint8_t> bytes;
  for (const states::SlotName& name : states::menu_slot_names()) {
    std::optional<std::vector<std::uint8_t>> file;
    if (states::read_whole(files, folder + states::slot_file_name(name), bytes)) file = bytes;
    slots.push_back(states::describe_slot(name, file, expected));
  }
  return slots;
}

std::string RuntimeServices::state_in_slot(bool save, const states::SlotName& slot) {
  platform::FileSystem& files = runtime_->platform.files();
  const std::string folder = states_folder();
  data::create_folders_of(files, folder + "\\");
  const std::string path = files.native_path(folder + "\\" + states::slot_file_name(slot));
  const std::string why = save ? states::save_state(*runtime_, path, last_line_.utf8, stream_.get())
                               : states::load_state(*runtime_, path, &last_line_.utf8, stream_.get());
  if (!why.empty()) std::fprintf(stderr, "kobu: %s\n", why.c_str());
  runtime_->platform.trace().write("states", std::string(save ? "saved " : "loaded ") + states::slot_file_name(slot) +
                                                 (why.empty() ? "" : ": " + why));
  if (!save && why.empty()) restart_autosave_minutes();
  return why;
}

void RuntimeServices::restart_autosave_minutes() {
  autosave_due_ms_ = runtime_->diagnostics.clock_ms() - runtime_->diagnostics.game_start_ms() +
                     std::int64_t{options_.autosave_minutes} * 60'000;
}

std::string RuntimeServices::states_folder() {
  return data::save_folder(runtime_->settings, runtime_->platform.files()) + "\\states";
}

void RuntimeServices::autosave(std::int32_t now_ms) {
  if (options_.autosave_minutes <= 0 || runtime_->state.quit_flag > 0) return;
  // Not while the game stands or an overlay covers its picture.
  if (runtime_->platform.clock().rate() == 0 || (state_menu_ && state_menu_->is_open()) ||
      (backlog_ && backlog_->is_open()))
    return;
  const std::int64_t game_ms = std::int64_t{now_ms} - runtime_->diagnostics.game_start_ms();
  if (game_ms < autosave_due_ms_) return;
  const std::int64_t period = std::int64_t{options_.autosave_minutes} * 60'000;
  autosave_due_ms_ = game_ms + period;
  platform::FileSystem& files = runtime_->platform.files();
  const std::string folder = states_folder() + "\\";
  std::vector<std::optional<platform::LocalTime>> taken;
  std::vector<std::uint8_t> bytes;
  for (std::size_t n = 1; n <= states::kAutosaveSlots; ++n) {
    states::StateFile header;
    if (states::read_whole(files, folder + states::slot_file_name({states::SlotName::Kind::Auto, n}), bytes) &&
        states::decode_state_header(bytes, header).empty())
      taken.push_back(header.taken_at);
    else
      taken.push_back(std::nullopt);
  }
  state_in_slot(true, {states::SlotName::Kind::Auto, states::next_autosave_slot(taken)});
}

void RuntimeServices::game_ended() {
  if (stream_) stream_->finish();
  if (pacing_ && !read_lines_path_.empty() && pacing_->read_lines().changed())
    pacing_->read_lines().save(runtime_->platform.files(), read_lines_path_);
  // The tasks are released after the loop; the debugger looks at them no more.
  if (options_.debugger) options_.debugger->detach();
  debug_core_.reset();
}

void RuntimeServices::KeptKeys::kept_key(int virtual_key, bool down) {
  // The menu takes every key pressed while open; it opens only over the running game, and
  // where two of the runtime's keys are the same, the backlog's or fast-forward's wins.
  states::StateMenu* menu = services_.state_menu_.get();
  const bool others = (services_.backlog_ && (services_.backlog_->is_open() || virtual_key == services_.backlog_->key())) ||
                      (services_.pacing_ && virtual_key == services_.pacing_->key());
  if (menu && (menu->is_open() || !others) && menu->take_key(virtual_key, down, false)) return;
  if (services_.backlog_ && services_.backlog_->take_key(virtual_key, down, false)) return;
  if (services_.pacing_) services_.pacing_->kept_key(virtual_key, down);
}

void RuntimeServices::KeptKeys::kept_key_repeated(int virtual_key) {
  if (services_.state_menu_ && services_.state_menu_->is_open()) services_.state_menu_->take_key(virtual_key, true, true);
  else if (services_.backlog_) services_.backlog_->take_key(virtual_key, true, true);
}

void RuntimeServices::KeptKeys::kept_click(int x, int y) {
  if (services_.state_menu_) services_.state_menu_->click({x, y});
}

void RuntimeServices::KeptKeys::kept_wheel(int delta) {
  if (services_.backlog_) services_.backlog_->wheel(delta);
}

}  // namespace kobu::services

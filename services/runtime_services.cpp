#include "services/runtime_services.h"

#include "data/save_folder.h"
#include "engine/runtime.h"
#include "services/backlog/backlog.h"
#include "services/text/text_hooks.h"
#include "services/text/speech_reader.h"
#include "services/text/text_log.h"
#include "services/text/text_stream.h"

namespace kobu::services {

RuntimeServices::RuntimeServices(const ServiceOptions& options) : options_(options) {}

RuntimeServices::~RuntimeServices() {
  if (runtime_ && runtime_->text_events == stream_.get()) runtime_->text_events = nullptr;
  if (runtime_ && runtime_->kept_keys == &kept_keys_) runtime_->kept_keys = nullptr;
  // Closed first, the backlog gives the clock and the input back.
  backlog_.reset();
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
  std::vector<int> kept = {pacing_->key()};
  // The backlog too is always there, where the platform can show it.
  if (platform::BacklogView* view = runtime.platform.backlog_view()) {
    backlog_ = std::make_unique<backlog::Backlog>(
        backlog::BacklogHost{*view, runtime.platform.windows(), *pacing_, runtime.platform.trace(),
                             [&runtime] { return runtime.state.main_window; },
                             [this, &runtime] { return runtime.diagnostics.clock_ms() - start_ms_; }},
        backlog::backlog_key(runtime.platform.system().read_settings_key(pacing::kKeysSettingsKey)));
    kept.push_back(backlog_->key());
  }
  runtime.platform.windows().set_kept_keys(std::move(kept));
  runtime.kept_keys = &kept_keys_;

  if (!sinks.empty() || options_.pacing.skip_read || backlog_) {
    sinks_ = std::move(sinks);
    stream_ = std::make_unique<text::TextStream>();
    for (const auto& sink : sinks_) stream_->add_sink(*sink);
    if (options_.pacing.skip_read) stream_->add_sink(*pacing_);
    if (backlog_) stream_->add_sink(*backlog_);
    runtime.text_events = stream_.get();
  }
  runtime_ = &runtime;
  return {};
}

void RuntimeServices::game_started(std::int32_t start_ms) {
  start_ms_ = start_ms;
  if (stream_) stream_->set_origin(start_ms);
  // The save folder is known once the game's settings are read.
  if (options_.pacing.skip_read && runtime_) {
    read_lines_path_ = data::save_folder(runtime_->settings, runtime_->platform.files()) + "\\" +
                       std::string(pacing::kReadLinesFile);
    pacing_->read_lines().load(runtime_->platform.files(), read_lines_path_);
  }
}

void RuntimeServices::pass_ended(std::int32_t now_ms) {
  if (stream_) stream_->tick(now_ms);
}

void RuntimeServices::game_ended() {
  if (stream_) stream_->finish();
  if (pacing_ && !read_lines_path_.empty() && pacing_->read_lines().changed())
    pacing_->read_lines().save(runtime_->platform.files(), read_lines_path_);
}

void RuntimeServices::KeptKeys::kept_key(int virtual_key, bool down) {
  if (services_.backlog_ && services_.backlog_->take_key(virtual_key, down, false)) return;
  if (services_.pacing_) services_.pacing_->kept_key(virtual_key, down);
}

void RuntimeServices::KeptKeys::kept_key_repeated(int virtual_key) {
  if (services_.backlog_) services_.backlog_->take_key(virtual_key, true, true);
}

void RuntimeServices::KeptKeys::kept_wheel(int delta) {
  if (services_.backlog_) services_.backlog_->wheel(delta);
}

}  // namespace kobu::services

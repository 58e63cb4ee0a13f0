/*
 * Turns reports into message boxes, log entries and listener lines, and derives the millisecond
 * clock from the performance counter. Script errors and warnings share one path: caption,
 * show_warning, then write_log; an error also ends the task and destroys the main window. Text
 * arrives in CP932, and the log file keeps those bytes while the trace and the line listener get
 * UTF-8. The line listener and the log file have separate mutexes that are not held together.
 */
#include "base/diagnostics.h"

#include <cstdio>

#include "base/message_pump.h"
#include "platform/text/text_encoding.h"

namespace kobu::base {
namespace {

// The log is written as a text-mode file is on the system the games come from: every
// line feed becomes CR LF.
std::string with_crlf(std::string_view text) {
  std::string out;
  // An entry from write_log has four line feeds of its own, so the 8 spare bytes cover those and
  // four more in the text.
  out.reserve(text.size() + 8);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

class Diagnostics::BoxScope {
 public:
  explicit BoxScope(Diagnostics& d) : d_(d) {
    // The system cursor count is raised until the cursor shows.
    while (d_.platform_.input().show_cursor(true) < 0) {
    }
    d_.dialog_shown_ = d_.state_.fullscreen == 1 && d_.settings_.use_direct3d != 0;
  }
  ~BoxScope() { d_.dialog_shown_ = false; }

 private:
  Diagnostics& d_;
};

Diagnostics::Diagnostics(platform::Platform& platform, Settings& settings, HostState& state)
    : platform_(platform), settings_(settings), state_(state) {}

std::string Diagnostics::log_path() const { return settings_.data_folder + "\\save\\kobu_error.log"; }

void Diagnostics::trace(std::string_view source, std::string_view text_cp932) {
  const std::string line = platform::cp932_to_utf8(text_cp932);
  platform_.trace().write(source, line);
  tell_line("[" + std::string(source) + "] " + line);
}

void Diagnostics::tell_line(const std::string& utf8) {
  // The listener runs under this lock, which is not recursive: it must not trace, log or replace
  // itself from inside the call.
  std::lock_guard lock(listener_mutex_);
  if (line_listener_) line_listener_(utf8);
}

void Diagnostics::write_log(std::string_view text, std::string_view caption) {
  // Told before the file is opened, so the listener also hears entries the file drops.
  tell_line(platform::cp932_to_utf8(caption) + ": " + platform::cp932_to_utf8(text));
  const platform::LocalTime t = platform_.clock().local_time();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string entry = stamp;
  entry.append(caption);
  entry += '\n';
  entry.append(text);
  entry += "\n\n";
  // The file is opened in binary mode, so the CRs must already be in the entry.
  entry = with_crlf(entry);

  std::lock_guard lock(log_mutex_);
  // The save folder is not created here: without it nothing is logged.
  std::FILE* file = platform_.files().open_file(log_path(), "ab");
  if (!file) return;
  std::fwrite(entry.data(), 1, entry.size(), file);
  std::fclose(file);
}

void Diagnostics::show_warning(std::string_view text, std::string_view caption) {
  {
    // The inner block ends the scope with the box, so dialog_shown is false again before the log
    // is written.
    BoxScope scope(*this);
    platform_.dialogs().message_box(state_.main_window, text, caption, platform::MB_OK | platform::MB_ICONWARNING);
  }
  write_log(text, caption);
}

bool Diagnostics::confirm_quit(platform::WindowHandle owner) {
  BoxScope scope(*this);
  const std::string text = settings_.game_name + platform::sjis("を終了します");
  const int answer = platform_.dialogs().message_box(
      owner, text, settings_.game_name,
      platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_SETFOREGROUND);
  return answer == platform::IDOK;
}

void Diagnostics::show_dialog(const std::function<void()>& show) {
  BoxScope scope(*this);
  show();
}

std::string Diagnostics::script_caption(std::string_view name, const ScriptSite& site) {
  std::string caption(name);
  caption += " in " + std::to_string(site.line) + "(" + std::to_string(site.code_position) + ":";
  caption.append(site.script_name);
  caption += ")";
  return caption;
}

void Diagnostics::script_error(const ScriptSite& site, std::string_view name, std::string_view message) {
  if (report_listener_) report_listener_(site, true, name, message);
  error_caption_ = script_caption(name, site);
  // Later errors, raised while the caller runs to its end, are still shown and logged but do not
  // replace the first. The strings are copied because the arguments are only views.
  if (!script_failure_)
    script_failure_ = ScriptFailure{std::string(name), std::string(message), site.line, site.code_position,
                                    std::string(site.script_name)};
  show_warning(message, error_caption_);
  // Set before the pump, so code run by its messages already finds the task ended.
  if (site.state) *site.state = 1;
  pump_messages(platform_.windows());
  // Destroying the main window sets quit_flag to 2 and starts the shutdown.
  if (state_.main_window != platform::kNoWindow) platform_.windows().destroy_window(state_.main_window);
}

void Diagnostics::script_warning(const ScriptSite& site, std::string_view name, std::string_view message) {
  if (report_listener_) report_listener_(site, false, name, message);
  error_caption_ = script_caption(name, site);
  show_warning(message, error_caption_);
}

std::int32_t counter_to_ms(std::int64_t counter, std::int64_t frequency) {
  if (frequency <= 0) return 0;
  // 128-bit product: a counter in nanoseconds times 1000 would overflow 64 bits after
  // about 106 days of uptime.
  const __int128 ms = static_cast<__int128>(counter) * 1000 / frequency;
  // 25,000,000 ticks at 10,000,000 per second give 2500. The mask clears the sign bit, so the
  // result is never negative and wraps after about 24.9 days.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(ms) & 0x7FFFFFFF);
}

std::int32_t Diagnostics::clock_ms() {
  platform::Clock& clock = platform_.clock();
  const std::int64_t counter = held_at_ ? *held_at_ : clock.performance_counter();
  const std::uint32_t ms =
      static_cast<std::uint32_t>(counter_to_ms(counter - held_ticks_, clock.performance_frequency()));
  // Added unsigned, so a negative offset wraps instead of overflowing: 5 ms with an offset of −10
  // gives 2147483643.
  return static_cast<std::int32_t>((ms + static_cast<std::uint32_t>(clock_offset_ms_)) & 0x7FFFFFFFu);
}

void Diagnostics::hold_clock() {
  // A second hold keeps the first reading, so one release covers the whole stop.
  if (!held_at_) held_at_ = platform_.clock().performance_counter();
}

void Diagnostics::release_clock() {
  if (!held_at_) return;
  // Held at 1000 and released at 1600, 600 more ticks are left out and the clock resumes where it
  // stood.
  held_ticks_ += platform_.clock().performance_counter() - *held_at_;
  held_at_.reset();
}

std::int64_t Diagnostics::lived_ns() { return static_cast<std::int64_t>(platform_.clock().lived_ns()); }

std::int32_t Diagnostics::script_clock_ms() {
  const std::int32_t now = clock_ms();
  // Only 0 becomes 1, so a quit_flag of 2 is never lowered. Lived time is compared, not clock_ms,
  // so the clock offset has no effect here.
  if (run_time_over(lived_ns()) && state_.quit_flag == 0) state_.quit_flag = 1;
  return now;
}

}  // namespace kobu::base

#pragma once
// The error log, the warning boxes that also write to it, the quit question, the script
// reports that end the program or go on, and the millisecond clock of all waits.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/host_state.h"
#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::base {

// Where a script report comes from: the running task's line number (−1 unless the script
// set one), its stored code position, its script name, and its state, which an error sets
// to 1 (ended).
struct ScriptSite {
  std::int32_t line = -1;
  std::int32_t code_position = 0;
  std::string_view script_name;
  std::int32_t* state = nullptr;
};

// The first script error of a run: where it happened and what it said (CP932).
struct ScriptFailure {
  std::string name;  // the command or pop routine that reported it
  std::string message;
  std::int32_t line = -1;
  std::int32_t code_position = 0;
  std::string script_name;
};

class Diagnostics {
 public:
  Diagnostics(platform::Platform& platform, Settings& settings, HostState& state);

  // Appends one entry: time stamp, caption, text and an empty line, to
  // "<data_folder>\save\kobu_error.log". Best effort: dropped when the file cannot be opened.
  void write_log(std::string_view text, std::string_view caption);
  // A line of the program's trace (shown with --verbose): `source` names whose it is,
  // `text_cp932` is what it says.
  void trace(std::string_view source, std::string_view text_cp932);
  // A warning box owned by the main window, then the log entry.
  void show_warning(std::string_view text, std::string_view caption);
  // "<game>を終了します" with OK and Cancel; true for OK. Nothing is logged.
  bool confirm_quit(platform::WindowHandle owner);

  // The caption of script reports: "<name> in <line>(<position>:<script>)".
  static std::string script_caption(std::string_view name, const ScriptSite& site);
  // Reports, ends the task, pumps messages and destroys the main window, which ends the
  // program; the caller runs to its end with neutral results.
  void script_error(const ScriptSite& site, std::string_view name, std::string_view message);
  // The same box and log entry; the script goes on.
  void script_warning(const ScriptSite& site, std::string_view name, std::string_view message);

  // Runs one of our dialogs other than a message box (the font selection) the way a box is
  // shown: with the cursor showing and dialog_shown set over a full-screen Direct3D display.
  void show_dialog(const std::function<void()>& show);

  // Milliseconds from the performance counter, moved by the clock offset, masked to 31 bits
  // (wraps to 0 after 2^31).
  std::int32_t clock_ms();
  // What clock_ms adds to the counter's milliseconds: a restored save state sets it so that
  // the game's clock goes on from where it stood when the state was taken.
  std::int32_t clock_offset_ms() const { return clock_offset_ms_; }
  void set_clock_offset_ms(std::int32_t ms) { clock_offset_ms_ = ms; }
  // The game's start in clock_ms (the main loop's first pass; a restored state sets the
  // original game's), and the length --run-for gave.
  std::int32_t game_start_ms() const { return game_start_ms_; }
  void set_game_start_ms(std::int32_t ms) { game_start_ms_ = ms; }
  std::int64_t run_time_ms() const { return run_time_ms_; }

  // A debugger's stop: while the clock is held, clock_ms stands still, and the time that
  // passes meanwhile is left out of it for good once it is released.
  void hold_clock();
  void release_clock();

  // Told of each script error and warning before its box is shown (a debugger stops
  // there); `error` tells which. Empty, the default, tells no one.
  using ScriptReportListener =
      std::function<void(const ScriptSite& site, bool error, std::string_view name, std::string_view message)>;
  void set_script_report_listener(ScriptReportListener listener) { report_listener_ = std::move(listener); }

  // Told of each line of the trace ("[source] line") and each entry of the error log
  // ("caption: text"), in UTF-8, from whichever thread writes it (a debugger's console).
  // Empty, the default, tells no one.
  using LineListener = std::function<void(std::string_view utf8)>;
  void set_line_listener(LineListener listener) {
    std::lock_guard lock(listener_mutex_);
    line_listener_ = std::move(listener);
  }

  // The run ends `ms` milliseconds of lived time (the clock's lived_ns, which the game's
  // time passes at the clock's rate) after `start_ns` of it (--run-for); a negative `ms`,
  // the default, never ends it.
  void limit_run_time(std::int64_t start_ns, std::int64_t ms) {
    run_start_ns_ = start_ns;
    run_time_ms_ = ms;
  }
  bool run_time_over(std::int64_t lived_now_ns) const {
    return run_time_ms_ >= 0 && lived_now_ns - run_start_ns_ >= run_time_ms_ * 1'000'000;
  }
  // Lived nanoseconds since the clock started.
  std::int64_t lived_ns();
  // clock_ms as a script reads it. Once the run's time is over, quit_flag becomes 1, as when a
  // subsystem asks to quit: the script stops at its next instruction and the run ends even
  // when the script never waits and so never gives the main loop its turn.
  std::int32_t script_clock_ms();

  // 1 while a box of ours is open over a full-screen Direct3D display: the window
  // procedure does not repaint then.
  bool dialog_shown() const { return dialog_shown_; }
  const std::string& error_caption() const { return error_caption_; }
  // The first script error of the run, which ended it; nothing while there was none.
  const std::optional<ScriptFailure>& script_failure() const { return script_failure_; }

  // The log file's engine path for the current data folder.
  std::string log_path() const;

 private:
  // Shows the cursor and sets dialog_shown around a box.
  class BoxScope;

  platform::Platform& platform_;
  Settings& settings_;
  HostState& state_;
  bool dialog_shown_ = false;
  std::string error_caption_;
  std::optional<ScriptFailure> script_failure_;
  std::int64_t run_start_ns_ = 0;
  std::int64_t run_time_ms_ = -1;
  // Counter ticks left out of clock_ms by the debugger's stops, and the reading it stands
  // at while held.
  std::int64_t held_ticks_ = 0;
  std::optional<std::int64_t> held_at_;
  ScriptReportListener report_listener_;
  std::mutex listener_mutex_;
  LineListener line_listener_;  // guarded by listener_mutex_
  void tell_line(const std::string& utf8);
  std::int32_t clock_offset_ms_ = 0;
  std::int32_t game_start_ms_ = 0;
  // Entries from several threads are written one after another, never interleaved.
  std::mutex log_mutex_;
};

// Milliseconds of a performance counter reading, masked to 31 bits.
std::int32_t counter_to_ms(std::int64_t counter, std::int64_t frequency);

}  // namespace kobu::base

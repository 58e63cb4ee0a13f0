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
  // The start and length given by limit_game_time.
  std::int32_t game_start_ms() const { return game_start_ms_; }
  std::int64_t game_time_ms() const { return game_time_ms_; }

  // The run's game time ends `ms` milliseconds after `start` of clock_ms (--run-for); a
  // negative `ms`, the default, never ends it.
  void limit_game_time(std::int32_t start, std::int64_t ms) {
    game_start_ms_ = start;
    game_time_ms_ = ms;
  }
  bool game_time_over(std::int32_t now) const { return game_time_ms_ >= 0 && now - game_start_ms_ >= game_time_ms_; }
  // clock_ms as a script reads it. Once game time is over, quit_flag becomes 1, as when a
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
  std::int32_t game_start_ms_ = 0;
  std::int32_t clock_offset_ms_ = 0;
  std::int64_t game_time_ms_ = -1;
  // Entries from several threads are written one after another, never interleaved.
  std::mutex log_mutex_;
};

// Milliseconds of a performance counter reading, masked to 31 bits.
std::int32_t counter_to_ms(std::int64_t counter, std::int64_t frequency);

}  // namespace kobu::base

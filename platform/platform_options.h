#pragma once
#include <cstdint>
#include <string>

namespace kobu::platform {

// How the desktop enlarges the game's window (--scale N, --smooth; see window/window_scaling.h
// for the settings store's part).
inline constexpr int kMaxWindowScale = 8;
struct WindowScaling {
  int factor = 0;  // 0: the largest that fits
  bool smooth = false;
  bool operator==(const WindowScaling&) const = default;
};

// How a message box is answered without a user (headless runs).
enum class BoxAnswer { Ok, Cancel, Yes, No };

// Settings every implementation takes from the command line. Paths are disk paths (UTF-8);
// empty means the usual per-user place.
struct PlatformOptions {
  std::string app_data_dir;   // the per-user application-data folder
  std::string config_dir;     // settings store and instance locks
  std::string disc_folder;    // a folder standing for the game disc (a copy of one)
  BoxAnswer answer = BoxAnswer::Ok;
  std::string screenshot_path;  // headless: PNG of the window's picture at the end
  std::string audio_out_path;   // headless: WAVE file of everything mixed, at the end
  std::string soundfont_path;   // the General MIDI soundfont tried first
  std::string record_path;      // every input event handed to the game, in the --input format
  WindowScaling window_scaling;  // desktop: --scale N and --smooth (not given: 0, false)
  bool verbose = false;          // --verbose: the trace shown on standard error
  // Headless: where the virtual clock starts, and the local time at that moment.
  std::uint32_t clock_start_ms = 100000;
  int start_year = 2000, start_month = 1, start_day = 1, start_hour = 12, start_minute = 0,
      start_second = 0;
};

}  // namespace kobu::platform

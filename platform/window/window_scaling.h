#pragma once
// How the desktop enlarges the game's window: chosen on the command line (--scale N,
// --smooth) or in the settings store, under the key "software\Kobu\Window":
//   Scale=N    the window is N times the game screen (1 to 8); without it, the largest
//              whole multiple that fits the desktop's work area
//   Smooth=1   the enlarged picture is filtered smoothly instead of shown in square blocks
// The command line wins over the store.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform_options.h"
#include "platform/system_services.h"
#include "platform/window_system.h"

namespace kobu::platform {

inline constexpr std::string_view kWindowSettingsKey = "software\\Kobu\\Window";

// The scaling from the store's values (nullopt when the key is missing) and the command
// line's (`factor` 0 and `smooth` false when not given). A Scale outside 1 to 8 or not a
// plain number, and a Smooth other than 0 or 1, are left out.
WindowScaling window_scaling(const std::optional<std::vector<SettingValue>>& stored, const WindowScaling& command_line);

// The whole factor a window showing `client` is enlarged by in a work area of `area` (what
// the desktop leaves for the window's inside): `requested` (0 for none) when the enlarged
// window fits, otherwise the largest factor that fits, never below 1; `reduced` tells that
// the factor asked for was too large. An area of no size (a desktop that tells none) takes
// what was asked.
struct WindowFactor {
  int factor = 1;
  bool reduced = false;
  bool operator==(const WindowFactor&) const = default;
};
WindowFactor window_factor(int requested, Size area, Size client);

}  // namespace kobu::platform

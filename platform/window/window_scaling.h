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

namespace kobu::platform {

inline constexpr std::string_view kWindowSettingsKey = "software\\Kobu\\Window";

// The scaling from the store's values (nullopt when the key is missing) and the command
// line's (`factor` 0 and `smooth` false when not given). A Scale outside 1 to 8 or not a
// plain number, and a Smooth other than 0 or 1, are left out.
WindowScaling window_scaling(const std::optional<std::vector<SettingValue>>& stored, const WindowScaling& command_line);

}  // namespace kobu::platform

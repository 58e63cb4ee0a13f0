#pragma once
// The window's icons, which ship with the program.
#include "platform/window_system.h"

namespace kobu::host {

inline constexpr int kWindowIcon = 109;     // the window class's icon
inline constexpr int kMinimisedIcon = 134;  // shown while the window is minimised

// The icon of that resource number (32 x 32); an empty picture for any other number.
platform::ProgramPicture program_icon(int resource);

}  // namespace kobu::host

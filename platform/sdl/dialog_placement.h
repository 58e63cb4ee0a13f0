#pragma once
#include "platform/display.h"
#include "platform/window_system.h"

namespace kobu::platform::sdl {

// Where a dialog of `size` goes: centred on `over` (its owner, or the desktop's usable area
// when it has none) and then moved, as little as it takes, to lie inside `usable`. A dialog
// larger than `usable` keeps its top left corner on the screen, where its title bar is.
Point dialog_position(const PixelRect& over, Size size, const PixelRect& usable);

}  // namespace kobu::platform::sdl

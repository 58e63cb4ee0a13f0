#pragma once

namespace kobu::platform::sdl {

// The virtual-key code for an SDL scancode (a physical key position; SDL numbers them as
// the USB HID keyboard usage page does). Punctuation keys follow the US layout, as the
// games' key tables do. 0 for keys the engine has no code for.
int virtual_key_from_scancode(int scancode);

}  // namespace kobu::platform::sdl

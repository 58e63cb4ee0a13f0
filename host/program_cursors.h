#pragma once
// The cursors that ship with the program, for the cursor shapes 2 to 13.
#include <array>
#include <cstdint>

#include "platform/input.h"

namespace kobu::host {

// The cursor resource of each shape from 2 to 13, in shape order.
inline constexpr std::array<int, 12> kCursorResources = {105, 108, 116, 117, 119, 121, 122, 123, 124, 125, 126, 127};

// The cursor of that resource number (32 x 32 with its hot spot); an empty picture for any
// other number.
platform::CursorPicture program_cursor(int resource);

// The cursor of a cursor shape from 2 to 13 (the source the input devices are given); an
// empty picture for any other shape.
platform::CursorPicture program_cursor_shape(std::int32_t shape);

}  // namespace kobu::host

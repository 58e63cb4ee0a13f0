#pragma once
#include <imgui.h>

#include "platform/sdl/message_box_layout.h"

namespace kobu::platform::sdl {

// Draws a box's icon in a square kBoxIconSize wide at `origin`: simple figures of our own
// in the colours people know them by (a red disc with a cross, a blue disc with a question
// mark or an "i", a yellow triangle with "!"). Nothing for BoxIcon::None.
void draw_box_icon(ImDrawList& list, BoxIcon icon, ImVec2 origin);

}  // namespace kobu::platform::sdl

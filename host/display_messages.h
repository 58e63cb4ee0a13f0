#pragma once
// The main window's messages that repaint the screen or switch the display between a window
// and full screen.
#include <cstdint>

#include "platform/messages.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::host {

std::intptr_t on_paint(engine::Runtime& runtime, const platform::Message& message);
std::intptr_t on_display_change(engine::Runtime& runtime, const platform::Message& message);
// Alt+Enter: back to a window from full screen, or maximised (and so full screen).
std::intptr_t on_alt_enter(engine::Runtime& runtime, const platform::Message& message);
std::intptr_t on_system_command(engine::Runtime& runtime, const platform::Message& message);
// What a size message means for the display (after the title and icon are set): a
// maximised window goes full screen, a size of another kind places the window anew. Size
// messages that a full-screen change sends itself change nothing.
void display_on_size(engine::Runtime& runtime, const platform::Message& message);
// The window got the focus again: a full-screen display takes the screen back.
void display_on_focus(engine::Runtime& runtime);

}  // namespace kobu::host

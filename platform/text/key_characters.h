#pragma once
#include <cstdint>

#include "platform/messages.h"

namespace kobu::platform {

// The control character a key press types, as the system's key translation gives it:
// Enter 0x0D, Backspace 0x08, Tab 0x09, Escape 0x1B and Control+letter 0x01-0x1A; 0 for
// every other key. Printable characters come from text input instead, which knows the
// keyboard layout and the input method.
std::uint8_t control_character(int virtual_key, bool control_held);

// The WM_CHAR that translating `message` adds, or a message numbered WM_NULL.
Message character_message_for(const Message& message, bool control_held);

}  // namespace kobu::platform

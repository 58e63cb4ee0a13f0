#pragma once
// The window messages that input events become, built the way Windows builds them so the
// window procedure of the game reads them unchanged.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/sdl/key_state_table.h"

namespace kobu::platform::sdl {

// WM_KEYDOWN/WM_KEYUP, or WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is held, for F10 and for Alt
// itself. wparam is the generic code for side modifiers (VK_SHIFT, not VK_LSHIFT), as
// Windows reports them; lparam has a repeat count of 1, bit 29 when Alt is held, bit 30 when
// the key was already down (auto-repeat, and every key-up) and bit 31 for key-up.
Message key_message(WindowHandle window, int virtual_key, bool down, bool repeat,
                    bool alt_held);

// Typed text (UTF-8) as character messages: WM_CHAR with the byte for each single-byte
// CP932 character, WM_IME_CHAR with the 16-bit code (lead byte high) for each double-byte
// one, each with lparam 1 (a repeat count of one). Characters CP932 cannot spell, and broken
// UTF-8, are dropped.
std::vector<Message> character_messages(WindowHandle window, std::string_view utf8);

// The MK_* flags of mouse messages from the current key and button state.
std::uintptr_t mouse_key_flags(const KeyStateTable& keys);

}  // namespace kobu::platform::sdl

/*
 * Turns a key-down message into the character message it types. Any other message, or a key
 * without a control character, gives WM_NULL for the same window.
 */
#include "platform/text/key_characters.h"

#include "platform/virtual_keys.h"

namespace kobu::platform {

std::uint8_t control_character(int virtual_key, bool control_held) {
  switch (virtual_key) {
    case VK_RETURN: return 0x0D;
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_ESCAPE: return 0x1B;
    default: break;
  }
  // Letter keys have their ASCII codes, so Control+C gives 0x43 - 0x41 + 1 = 3.
  if (control_held && virtual_key >= 'A' && virtual_key <= 'Z') return static_cast<std::uint8_t>(virtual_key - 'A' + 1);
  return 0;
}

Message character_message_for(const Message& message, bool control_held) {
  if (message.message != WM_KEYDOWN) return {message.window, WM_NULL, 0, 0};
  const std::uint8_t c = control_character(static_cast<int>(message.wparam), control_held);
  if (c == 0) return {message.window, WM_NULL, 0, 0};
  return {message.window, WM_CHAR, c, message.lparam};
}

}  // namespace kobu::platform

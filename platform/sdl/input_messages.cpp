/*
 * Translates input into the numbers Windows messages carry, keeping no state between calls. Key
 * events go through key_message() and typed text through character_messages(), which splits it
 * into characters and converts each to CP932 by itself. mouse_key_flags() reads the held keys and
 * buttons from a KeyStateTable.
 */
#include "platform/sdl/input_messages.h"

#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {
namespace {

int generic_key(int vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot start one.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  // The lead byte's high bits give the length: 0xE3 & 0xF0 is 0xE0, so three bytes. Continuation
  // bytes (0x80 to 0xBF) and 0xF8 upwards fall through to 0.
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

Message key_message(WindowHandle window, int virtual_key, bool down, bool repeat,
                    bool alt_held) {
  // Folded first, so that either Alt key matches VK_MENU in the next test.
  const int vk = generic_key(virtual_key);
  const bool system = alt_held || vk == VK_F10 || vk == VK_MENU;
  std::uint32_t bits = 1;  // repeat count
  if (alt_held) bits |= 1u << 29;
  if (repeat || !down) bits |= 1u << 30;
  // A plain key-up gives 0xC0000001; an auto-repeated press with Alt held gives 0x60000001.
  if (!down) bits |= 1u << 31;

  Message m;
  m.window = window;
  m.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  m.wparam = static_cast<std::uintptr_t>(vk);
  // Sign-extended like make_lparam: the games were written for a 32-bit LPARAM.
  m.lparam = static_cast<std::intptr_t>(static_cast<std::int32_t>(bits));
  return m;
}

std::vector<Message> character_messages(WindowHandle window, std::string_view utf8) {
  std::vector<Message> out;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t length = sequence_length(static_cast<unsigned char>(utf8[pos]));
    if (length == 0 || pos + length > utf8.size()) length = 1;  // let the converter reject it
    const auto cp932 = utf8_to_cp932(utf8.substr(pos, length));
    pos += length;
    // One character is converted at a time, so a failure loses only that one; pos has already
    // moved on, so the loop still ends.
    if (!cp932) continue;
    for (std::size_t i = 0; i < cp932->size(); ++i) {
      const auto byte = static_cast<unsigned char>((*cp932)[i]);
      // "あ" converts to 82 A0 and goes out as one WM_IME_CHAR with 0x82A0, the trail byte being
      // consumed here. "A" goes out as WM_CHAR 0x41.
      if (is_cp932_lead_byte(byte) && i + 1 < cp932->size()) {
        const auto trail = static_cast<unsigned char>((*cp932)[++i]);
        out.push_back({window, WM_IME_CHAR, static_cast<std::uintptr_t>(byte << 8 | trail), 1});
      } else {
        out.push_back({window, WM_CHAR, byte, 1});
      }
    }
  }
  return out;
}

std::uintptr_t mouse_key_flags(const KeyStateTable& keys) {
  std::uintptr_t flags = 0;
  if (keys.held(VK_LBUTTON)) flags |= MK_LBUTTON;
  if (keys.held(VK_RBUTTON)) flags |= MK_RBUTTON;
  if (keys.held(VK_MBUTTON)) flags |= MK_MBUTTON;
  // The generic entries cover both sides: the left button with either Shift gives 1 | 4 = 5.
  if (keys.held(VK_SHIFT)) flags |= MK_SHIFT;
  if (keys.held(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

}  // namespace kobu::platform::sdl

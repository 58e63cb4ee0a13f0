/*
 * Checks how keys, entered text and held buttons become the messages and flags of the Win32
 * interface. Key and text functions return Message values, which the fields helpers flatten into
 * tuples so that a whole sequence can be compared at once. The mouse flags are worked out from a
 * KeyStateTable instead.
 */
#include "platform/sdl/input_messages.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {
namespace {

using Fields = std::tuple<WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t>;

Fields fields(const Message& m) { return {m.window, m.message, m.wparam, m.lparam}; }

std::vector<Fields> fields(const std::vector<Message>& messages) {
  std::vector<Fields> out;
  for (const Message& m : messages) out.push_back(fields(m));
  return out;
}

// lparam values as the 32-bit system has them, sign-extended.
constexpr std::intptr_t lparam32(std::uint32_t bits) {
  // The step through int32_t matters where intptr_t has 64 bits: 0xC0000001 becomes negative,
  // where a direct cast would leave it positive.
  return static_cast<std::intptr_t>(static_cast<std::int32_t>(bits));
}

TEST(KeyMessage, PlainKeysGoDownRepeatAndComeUp) {
  // The low bits hold the repeat count, 1. Bit 30 says the key was down before and bit 31 that it
  // is going up, so a repeat is 0x40000001 and a release 0xC0000001.
  EXPECT_EQ(fields(key_message(7, 'Z', true, false, false)), Fields(7, WM_KEYDOWN, 'Z', 1));
  EXPECT_EQ(fields(key_message(7, 'Z', true, true, false)),
            Fields(7, WM_KEYDOWN, 'Z', lparam32(0x40000001)));
  EXPECT_EQ(fields(key_message(7, 'Z', false, false, false)),
            Fields(7, WM_KEYUP, 'Z', lparam32(0xC0000001)));
}

TEST(KeyMessage, AltAndF10MakeSystemKeys) {
  // Bit 29 says that Alt is held: 0x20000001 on the way down and, with bits 30 and 31 added,
  // 0xE0000001 on the way up.
  EXPECT_EQ(fields(key_message(1, 'X', true, false, true)),
            Fields(1, WM_SYSKEYDOWN, 'X', lparam32(0x20000001)));
  EXPECT_EQ(fields(key_message(1, 'X', false, false, true)),
            Fields(1, WM_SYSKEYUP, 'X', lparam32(0xE0000001)));
  EXPECT_EQ(fields(key_message(1, VK_F10, true, false, false)),
            Fields(1, WM_SYSKEYDOWN, VK_F10, 1));
  // This is F9, the neighbour of F10, which stays a plain key.
  EXPECT_EQ(fields(key_message(1, VK_F1 + 8, true, false, false)),
            Fields(1, WM_KEYDOWN, VK_F1 + 8, 1));
}

TEST(KeyMessage, SideModifiersReportTheirGenericCode) {
  EXPECT_EQ(fields(key_message(1, VK_RSHIFT, true, false, false)),
            Fields(1, WM_KEYDOWN, VK_SHIFT, 1));
  EXPECT_EQ(fields(key_message(1, VK_LCONTROL, false, false, false)),
            Fields(1, WM_KEYUP, VK_CONTROL, lparam32(0xC0000001)));
  // Alt is a system key even on its way up, when it is no longer held.
  EXPECT_EQ(fields(key_message(1, VK_LMENU, true, false, true)),
            Fields(1, WM_SYSKEYDOWN, VK_MENU, lparam32(0x20000001)));
  // Bit 29 follows the Alt argument, false here, so the value is 0xC0000001 although the message
  // is a system one.
  EXPECT_EQ(fields(key_message(1, VK_RMENU, false, false, false)),
            Fields(1, WM_SYSKEYUP, VK_MENU, lparam32(0xC0000001)));
}

// A character of one CP932 byte goes out as WM_CHAR, one of two bytes as a single WM_IME_CHAR with
// the lead byte high, as 0x82A0 for hiragana A.
TEST(CharacterMessages, SingleAndDoubleByteCharacters) {
  // "a", half-width katakana A, hiragana A, a character CP932 lacks, a kanji.
  EXPECT_EQ(fields(character_messages(3, "a\xEF\xBD\xB1\xE3\x81\x82\xF0\x9F\x98\x80\xE6\xBC\xA2")),
            (std::vector<Fields>{{3, WM_CHAR, 'a', 1},
                                 {3, WM_CHAR, 0xB1, 1},
                                 {3, WM_IME_CHAR, 0x82A0, 1},
                                 {3, WM_IME_CHAR, 0x8ABF, 1}}));
}

TEST(CharacterMessages, BrokenUtf8IsDroppedWithoutLosingWhatFollows) {
  // 0x80 continues no character and E3 81 is a three-byte one cut short.
  EXPECT_EQ(fields(character_messages(2, "\x80x\xE3\x81")),
            (std::vector<Fields>{{2, WM_CHAR, 'x', 1}}));
  EXPECT_TRUE(character_messages(2, "").empty());
}

TEST(MouseKeyFlags, ReflectButtonsShiftAndControl) {
  KeyStateTable keys;
  EXPECT_EQ(mouse_key_flags(keys), 0u);
  keys.press(VK_LBUTTON);
  keys.press(VK_MBUTTON);
  keys.press(VK_RSHIFT);
  // One side of Shift is enough for MK_SHIFT, as the left Control is for MK_CONTROL below.
  EXPECT_EQ(mouse_key_flags(keys), MK_LBUTTON | MK_MBUTTON | MK_SHIFT);
  keys.release(VK_LBUTTON);
  keys.press(VK_RBUTTON);
  keys.press(VK_LCONTROL);
  EXPECT_EQ(mouse_key_flags(keys), MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL);
}

}  // namespace
}  // namespace kobu::platform::sdl

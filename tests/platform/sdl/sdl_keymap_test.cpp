/*
 * Checks the translation from SDL scancodes to Windows virtual key codes, one lookup at a time.
 * Single keys and sided modifiers are compared by name, while letters, digits, function keys and
 * keypad digits are walked as runs of consecutive codes. The last test covers codes with no key,
 * which must give zero. The lookups need no SDL setup or window.
 */
#include "platform/sdl/sdl_keymap.h"

#include <gtest/gtest.h>

#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {
namespace {

// SDL's scancodes are the USB HID keyboard usage numbers; written out here so the table
// is checked against the standard rather than against itself.
enum HidUsage : int {
  // Letters are consecutive from 4, so kZ is 4 + 25 = 29.
  kA = 4, kC = 6, kD = 7, kS = 22, kX = 27, kZ = 29,
  kReturn = 40, kEscape = 41, kSpace = 44,
  kF10 = 67, kScrollLock = 71, kPause = 72, kHome = 74,
  kRight = 79, kLeft = 80, kDown = 81, kUp = 82,
  kKeypadEnter = 88, kKeypad0 = 98,
  kLeftControl = 224, kLeftShift = 225, kLeftAlt = 226,
  kRightControl = 228, kRightShift = 229, kRightAlt = 230,
};

// The mapping is many to one: Return and keypad Enter both give VK_RETURN, so a virtual key does
// not identify a single scancode. Letters are compared with capitals because Windows uses those
// character values as their key codes.
TEST(SdlKeymap, MapsTheKeysTheGamesRead) {
  EXPECT_EQ(virtual_key_from_scancode(kLeft), VK_LEFT);
  EXPECT_EQ(virtual_key_from_scancode(kUp), VK_UP);
  EXPECT_EQ(virtual_key_from_scancode(kRight), VK_RIGHT);
  EXPECT_EQ(virtual_key_from_scancode(kDown), VK_DOWN);
  EXPECT_EQ(virtual_key_from_scancode(kReturn), VK_RETURN);
  EXPECT_EQ(virtual_key_from_scancode(kKeypadEnter), VK_RETURN);
  EXPECT_EQ(virtual_key_from_scancode(kZ), 'Z');
  EXPECT_EQ(virtual_key_from_scancode(kX), 'X');
  EXPECT_EQ(virtual_key_from_scancode(kC), 'C');
  EXPECT_EQ(virtual_key_from_scancode(kA), 'A');
  EXPECT_EQ(virtual_key_from_scancode(kS), 'S');
  EXPECT_EQ(virtual_key_from_scancode(kD), 'D');
  EXPECT_EQ(virtual_key_from_scancode(kEscape), VK_ESCAPE);
  EXPECT_EQ(virtual_key_from_scancode(kSpace), VK_SPACE);
  EXPECT_EQ(virtual_key_from_scancode(kHome), VK_HOME);
  EXPECT_EQ(virtual_key_from_scancode(kPause), VK_PAUSE);
  EXPECT_EQ(virtual_key_from_scancode(kScrollLock), VK_SCROLL);
  EXPECT_EQ(virtual_key_from_scancode(kKeypad0), VK_NUMPAD0);
  EXPECT_EQ(virtual_key_from_scancode(kF10), VK_F10);
}

// Left and right must give distinct codes, not the shared VK_SHIFT, VK_CONTROL or VK_MENU, the
// last being the Windows name for Alt.
TEST(SdlKeymap, ModifiersKeepTheirSide) {
  EXPECT_EQ(virtual_key_from_scancode(kLeftShift), VK_LSHIFT);
  EXPECT_EQ(virtual_key_from_scancode(kRightShift), VK_RSHIFT);
  EXPECT_EQ(virtual_key_from_scancode(kLeftControl), VK_LCONTROL);
  EXPECT_EQ(virtual_key_from_scancode(kRightControl), VK_RCONTROL);
  EXPECT_EQ(virtual_key_from_scancode(kLeftAlt), VK_LMENU);
  EXPECT_EQ(virtual_key_from_scancode(kRightAlt), VK_RMENU);
}

// Each loop streams its offset, so a failure tells which key of the run is wrong.
TEST(SdlKeymap, RowsFollowTheirCodeRanges) {
  for (int i = 0; i < 26; ++i) EXPECT_EQ(virtual_key_from_scancode(kA + i), 'A' + i) << i;
  // The digit row runs 1..9, 0 on the keyboard and in the usage numbers.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(virtual_key_from_scancode(30 + i), '1' + i) << i;
  // Zero needs its own check: it comes last in the scancodes, but '0' comes before '1' in the
  // virtual keys.
  EXPECT_EQ(virtual_key_from_scancode(39), '0');
  for (int i = 0; i < 12; ++i) EXPECT_EQ(virtual_key_from_scancode(58 + i), VK_F1 + i) << i;
  // The keypad has the same twist: 89 to 97 are digits 1 to 9, and 0 follows at 98.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(virtual_key_from_scancode(89 + i), VK_NUMPAD0 + 1 + i) << i;
}

// Probes both ends of the range: -1 lies below it, 511 is the last value under SDL's limit of 512,
// and 512 is the first beyond it.
TEST(SdlKeymap, UnknownScancodesGiveZero) {
  EXPECT_EQ(virtual_key_from_scancode(0), 0);
  EXPECT_EQ(virtual_key_from_scancode(-1), 0);
  EXPECT_EQ(virtual_key_from_scancode(511), 0);
  EXPECT_EQ(virtual_key_from_scancode(512), 0);
}

}  // namespace
}  // namespace kobu::platform::sdl

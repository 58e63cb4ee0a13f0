/*
 * Checks a table with one byte for each key code in the layout of GetKeyboardState: 0x80 while a
 * key is held, 0x01 while it is toggled on. press and release change it, bytes shows it raw, and
 * key_state gives one key in the form of GetKeyState, with the held bit moved up to 0x8000.
 */
#include "platform/sdl/key_state_table.h"

#include <gtest/gtest.h>

#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {
namespace {

TEST(KeyStateTable, PressSetsAndReleaseClearsTheHeldBit) {
  KeyStateTable keys;
  keys.press('Z');
  EXPECT_EQ(keys.bytes()['Z'], 0x80);
  EXPECT_EQ(keys.key_state('Z'), static_cast<std::int16_t>(0x8000));
  keys.release('Z');
  EXPECT_EQ(keys.bytes()['Z'], 0x00);
  EXPECT_EQ(keys.key_state('Z'), 0);
}

TEST(KeyStateTable, EitherSideHoldsTheGenericModifier) {
  KeyStateTable keys;
  keys.press(VK_LSHIFT);
  keys.press(VK_RSHIFT);
  keys.release(VK_LSHIFT);
  // The right key still holds the generic code, so releasing the left one must not clear it.
  EXPECT_TRUE(keys.held(VK_SHIFT));
  EXPECT_FALSE(keys.held(VK_LSHIFT));
  keys.release(VK_RSHIFT);
  EXPECT_FALSE(keys.held(VK_SHIFT));

  keys.press(VK_RCONTROL);
  EXPECT_EQ(keys.bytes()[VK_CONTROL], 0x80);
  keys.press(VK_LMENU);
  EXPECT_EQ(keys.bytes()[VK_MENU], 0x80);
  EXPECT_EQ(keys.bytes()[VK_SHIFT], 0x00);
}

TEST(KeyStateTable, ReleasingTheGenericModifierReleasesBothSides) {
  KeyStateTable keys;
  keys.press(VK_LCONTROL);
  keys.press(VK_RCONTROL);
  keys.release(VK_CONTROL);
  EXPECT_FALSE(keys.held(VK_CONTROL));
  EXPECT_FALSE(keys.held(VK_LCONTROL));
  EXPECT_FALSE(keys.held(VK_RCONTROL));
}

TEST(KeyStateTable, LockKeysToggleOnFreshPressesOnly) {
  KeyStateTable keys;
  keys.press(VK_CAPITAL);
  keys.press(VK_CAPITAL, /*repeat=*/true);
  // Held and toggled together make 0x81. Had the repeat toggled again, the byte would be 0x80.
  EXPECT_EQ(keys.bytes()[VK_CAPITAL], 0x81);
  keys.release(VK_CAPITAL);
  EXPECT_EQ(keys.key_state(VK_CAPITAL), 1);
  keys.press(VK_CAPITAL);
  keys.release(VK_CAPITAL);
  EXPECT_EQ(keys.key_state(VK_CAPITAL), 0);

  keys.press(VK_SCROLL);
  keys.press(VK_NUMLOCK);
  keys.press('A');
  EXPECT_EQ(keys.bytes()[VK_SCROLL], 0x81);
  EXPECT_EQ(keys.bytes()[VK_NUMLOCK], 0x81);
  // An ordinary key gets the held bit without a toggle bit.
  EXPECT_EQ(keys.bytes()['A'], 0x80);
}

TEST(KeyStateTable, SetToggledKeepsTheHeldBit) {
  KeyStateTable keys;
  keys.press(VK_NUMLOCK);  // toggles on
  // This changes the low bit alone, from 0x81 to 0x80, though the key is still down.
  keys.set_toggled(VK_NUMLOCK, false);
  EXPECT_EQ(keys.bytes()[VK_NUMLOCK], 0x80);
  keys.set_toggled(VK_NUMLOCK, true);
  EXPECT_EQ(keys.key_state(VK_NUMLOCK), static_cast<std::int16_t>(0x8001));
}

TEST(KeyStateTable, CodesOutsideTheTableAreNeverHeld) {
  KeyStateTable keys;
  keys.press(256);
  keys.press(-1);
  EXPECT_EQ(keys.key_state(256), 0);
  EXPECT_EQ(keys.key_state(-1), 0);
  // The whole table is compared, so a press of 256 that wrapped round to code 0 would show here.
  EXPECT_EQ(keys.bytes(), KeyboardState{});
}

}  // namespace
}  // namespace kobu::platform::sdl

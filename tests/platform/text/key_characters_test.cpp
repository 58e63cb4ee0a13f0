/*
 * Checks which keys type a control character and that only a plain key-down message yields a
 * character message.
 */
#include "platform/text/key_characters.h"

#include <gtest/gtest.h>

#include "platform/virtual_keys.h"

namespace kobu::platform {
namespace {

TEST(ControlCharacter, KeysThatTypeControlCharacters) {
  struct Case {
    int key;
    bool control;
    std::uint8_t character;
  };
  // With Ctrl a letter gives its place in the alphabet, so 'Z' gives 26, 0x1A. Zero means that the
  // key types no control character.
  const Case kCases[] = {
      {VK_RETURN, false, 0x0D}, {VK_BACK, false, 0x08}, {VK_TAB, false, 0x09}, {VK_ESCAPE, false, 0x1B},
      {'A', true, 0x01},        {'Z', true, 0x1A},      {'A', false, 0},       {'1', true, 0},
      {VK_SPACE, false, 0},     {VK_F10, false, 0},     {VK_RETURN, true, 0x0D},
  };
  for (const Case& c : kCases) EXPECT_EQ(control_character(c.key, c.control), c.character) << c.key;
}

TEST(ControlCharacter, OnlyKeyDownMessagesTranslate) {
  const Message down{3, WM_KEYDOWN, VK_BACK, 1};
  const Message m = character_message_for(down, false);
  EXPECT_EQ(m.message, WM_CHAR);
  EXPECT_EQ(m.wparam, 0x08u);
  EXPECT_EQ(m.window, 3u);
  // WM_NULL signals that there is nothing to deliver; key releases and system key presses both end
  // this way.
  EXPECT_EQ(character_message_for({3, WM_KEYUP, VK_BACK, 1}, false).message, WM_NULL);
  EXPECT_EQ(character_message_for({3, WM_SYSKEYDOWN, VK_RETURN, 1}, false).message, WM_NULL);
}

}  // namespace
}  // namespace kobu::platform

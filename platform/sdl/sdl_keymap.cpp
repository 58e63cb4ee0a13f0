#include "platform/sdl/sdl_keymap.h"

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {
namespace {

using Table = std::array<std::uint8_t, SDL_NUM_SCANCODES>;

constexpr Table build_table() {
  Table t{};
  for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<std::uint8_t>('A' + i);
  // SDL orders the digit row 1..9 then 0, as the keys sit on the keyboard.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_1 + i] = static_cast<std::uint8_t>('1' + i);
  t[SDL_SCANCODE_0] = '0';
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(VK_F1 + i);
  for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F13 + i] = static_cast<std::uint8_t>(VK_F1 + 12 + i);

  t[SDL_SCANCODE_LEFT] = VK_LEFT;
  t[SDL_SCANCODE_UP] = VK_UP;
  t[SDL_SCANCODE_RIGHT] = VK_RIGHT;
  t[SDL_SCANCODE_DOWN] = VK_DOWN;

  t[SDL_SCANCODE_RETURN] = VK_RETURN;
  t[SDL_SCANCODE_RETURN2] = VK_RETURN;
  t[SDL_SCANCODE_KP_ENTER] = VK_RETURN;  // the same code on Windows, told apart only by lparam
  t[SDL_SCANCODE_ESCAPE] = VK_ESCAPE;
  t[SDL_SCANCODE_SPACE] = VK_SPACE;
  t[SDL_SCANCODE_TAB] = VK_TAB;
  t[SDL_SCANCODE_BACKSPACE] = VK_BACK;
  t[SDL_SCANCODE_INSERT] = VK_INSERT;
  t[SDL_SCANCODE_DELETE] = VK_DELETE;
  t[SDL_SCANCODE_HOME] = VK_HOME;
  t[SDL_SCANCODE_END] = VK_END;
  t[SDL_SCANCODE_PAGEUP] = VK_PRIOR;
  t[SDL_SCANCODE_PAGEDOWN] = VK_NEXT;
  t[SDL_SCANCODE_PAUSE] = VK_PAUSE;
  t[SDL_SCANCODE_PRINTSCREEN] = VK_SNAPSHOT;
  t[SDL_SCANCODE_SCROLLLOCK] = VK_SCROLL;
  t[SDL_SCANCODE_CAPSLOCK] = VK_CAPITAL;
  t[SDL_SCANCODE_NUMLOCKCLEAR] = VK_NUMLOCK;
  t[SDL_SCANCODE_APPLICATION] = VK_APPS;
  t[SDL_SCANCODE_MENU] = VK_APPS;

  // Keypad: SDL orders 1..9 then 0.
  for (int i = 0; i < 9; ++i) t[SDL_SCANCODE_KP_1 + i] = static_cast<std::uint8_t>(VK_NUMPAD0 + 1 + i);
  t[SDL_SCANCODE_KP_0] = VK_NUMPAD0;
  t[SDL_SCANCODE_KP_PERIOD] = VK_DECIMAL;
  t[SDL_SCANCODE_KP_DIVIDE] = VK_DIVIDE;
  t[SDL_SCANCODE_KP_MULTIPLY] = VK_MULTIPLY;
  t[SDL_SCANCODE_KP_MINUS] = VK_SUBTRACT;
  t[SDL_SCANCODE_KP_PLUS] = VK_ADD;

  t[SDL_SCANCODE_LSHIFT] = VK_LSHIFT;
  t[SDL_SCANCODE_RSHIFT] = VK_RSHIFT;
  t[SDL_SCANCODE_LCTRL] = VK_LCONTROL;
  t[SDL_SCANCODE_RCTRL] = VK_RCONTROL;
  t[SDL_SCANCODE_LALT] = VK_LMENU;
  t[SDL_SCANCODE_RALT] = VK_RMENU;
  t[SDL_SCANCODE_LGUI] = VK_LWIN;
  t[SDL_SCANCODE_RGUI] = VK_RWIN;

  // Punctuation by position on a US keyboard.
  t[SDL_SCANCODE_SEMICOLON] = VK_OEM_1;
  t[SDL_SCANCODE_EQUALS] = VK_OEM_PLUS;
  t[SDL_SCANCODE_COMMA] = VK_OEM_COMMA;
  t[SDL_SCANCODE_MINUS] = VK_OEM_MINUS;
  t[SDL_SCANCODE_PERIOD] = VK_OEM_PERIOD;
  t[SDL_SCANCODE_SLASH] = VK_OEM_2;
  t[SDL_SCANCODE_GRAVE] = VK_OEM_3;
  t[SDL_SCANCODE_LEFTBRACKET] = VK_OEM_4;
  t[SDL_SCANCODE_BACKSLASH] = VK_OEM_5;
  t[SDL_SCANCODE_NONUSHASH] = VK_OEM_5;  // sits where the backslash key does on ISO boards
  t[SDL_SCANCODE_RIGHTBRACKET] = VK_OEM_6;
  t[SDL_SCANCODE_APOSTROPHE] = VK_OEM_7;
  t[SDL_SCANCODE_NONUSBACKSLASH] = VK_OEM_102;

  // Japanese and Korean keys.
  t[SDL_SCANCODE_INTERNATIONAL1] = VK_OEM_102;   // Ro (the backslash/underscore key)
  t[SDL_SCANCODE_INTERNATIONAL2] = VK_KANA;      // Katakana/Hiragana
  t[SDL_SCANCODE_INTERNATIONAL3] = VK_OEM_5;     // Yen
  t[SDL_SCANCODE_INTERNATIONAL4] = VK_CONVERT;   // Henkan
  t[SDL_SCANCODE_INTERNATIONAL5] = VK_NONCONVERT;  // Muhenkan
  t[SDL_SCANCODE_LANG1] = VK_KANA;   // Kana / Hangul (one code on Windows)
  t[SDL_SCANCODE_LANG2] = VK_KANJI;  // Eisu / Hanja (one code on Windows)
  t[SDL_SCANCODE_LANG3] = VK_KANA;
  t[SDL_SCANCODE_LANG4] = VK_KANA;
  t[SDL_SCANCODE_LANG5] = VK_KANJI;  // Zenkaku/Hankaku
  return t;
}

constexpr Table kTable = build_table();

}  // namespace

int virtual_key_from_scancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kTable[static_cast<std::size_t>(scancode)];
}

}  // namespace kobu::platform::sdl

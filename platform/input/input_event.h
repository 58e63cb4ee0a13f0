#pragma once
// One input event of the timed-input format (`--input FILE`, written by `--record FILE`):
// a line "<ms> <event>" of the game clock's milliseconds since the run began.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window_system.h"

namespace kobu::platform {

struct InputEvent {
  enum class Kind { Key, Type, Move, Button, Wheel, Close, Focus };
  std::uint32_t time_ms = 0;
  Kind kind = Kind::Key;
  int code = 0;       // virtual key or button (VK_LBUTTON, ...), wheel delta
  bool down = false;  // key/button pressed, focus gained
  Point point;        // mouse position
  std::string text;   // CP932
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The virtual-key code for a key name or number; −1 when unknown.
int virtual_key_from_name(std::string_view name);
// The name the format reads back as `virtual_key` (A, 7, F10, NUMPAD3, RETURN, ...), or
// its number (0xBA) for a key without one.
std::string virtual_key_name(int virtual_key);

// The event as one line of the format, without the line end: "1500 key down RETURN",
// "1600 type \"なまえ\"" (UTF-8, with \" and \\ escaped), "1700 move 120 45", ...
std::string format_input_event(const InputEvent& event);

}  // namespace kobu::platform

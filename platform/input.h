#pragma once
#include <array>
#include <cstdint>

#include "platform/window_system.h"

namespace kobu::platform {

using KeyboardState = std::array<std::uint8_t, 256>;

// Keyboard, mouse buttons and cursor, polled in the style of the keyboard-state table:
// one byte per virtual key, bit 7 held, bit 0 toggled.
class Input {
 public:
  virtual ~Input() = default;
  virtual KeyboardState keyboard_state() = 0;
  // The 16-bit key state: high bit set while held, low bit the toggle state.
  virtual std::int16_t key_state(int virtual_key) = 0;
  // Sends a key-up event for the key, as if the user had released it.
  virtual void send_key_up(int virtual_key) = 0;
  // Cursor position in screen coordinates.
  virtual Point cursor_position() = 0;
  // Raises (show) or lowers the cursor display count; the cursor shows while it is >= 0.
  // Returns the new count.
  virtual int show_cursor(bool show) = 0;
};

}  // namespace kobu::platform

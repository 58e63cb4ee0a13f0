#pragma once
#include <array>
#include <cstdint>

#include "platform/window_system.h"

namespace kobu::platform {

using KeyboardState = std::array<std::uint8_t, 256>;

// A joystick reading in the multimedia joystick convention: axes from 0 to 65535 with the
// centre at 32768, a button word (bit k = button k), and the point-of-view hat in
// hundredths of a degree (65535 when centred).
struct JoystickState {
  std::uint32_t x = 32768, y = 32768, z = 32768, r = 32768, u = 32768, v = 32768;
  std::uint32_t buttons = 0;
  std::uint32_t pov = 65535;
};

// The system's own cursor shapes the program asks for.
enum class SystemCursor { Arrow, Wait };

// A cursor of the program's own: its picture and the pixel that is the pointer's position.
struct CursorPicture {
  ProgramPicture picture;
  Point hot_spot;
};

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
  // A save state's keys held and toggled, taken back where the keys are not a player's own
  // (headless input); on the desktop the keys stay as the player holds them.
  virtual void restore_keyboard_state(const KeyboardState& /*keys*/) {}
  // Cursor position in screen coordinates.
  virtual Point cursor_position() = 0;
  // Raises (show) or lowers the cursor display count; the cursor shows while it is >= 0.
  // Returns the new count.
  virtual int show_cursor(bool show) = 0;
  // Moves the cursor to a point in screen coordinates.
  virtual void set_cursor_position(Point screen_point) = 0;
  // The cursor's shape over the program's windows, until it is set again.
  virtual void set_system_cursor(SystemCursor /*shape*/) {}
  virtual void set_cursor_picture(const CursorPicture& /*cursor*/) {}

  // Joysticks: how many the system supports, and the state of one. The basic reading
  // carries X, Y, Z and the buttons; the extended one also the other axes and the hat.
  // (The old basic query knew four buttons only; the games read seven, so every button
  // is given.) False when that joystick does not answer.
  virtual int joystick_count() { return 0; }
  virtual bool joystick_basic(int /*id*/, JoystickState& /*state*/) { return false; }
  virtual bool joystick_extended(int /*id*/, JoystickState& /*state*/) { return false; }

  // The input method of a window: whether it is open (turning typed keys into Japanese
  // text), opening or closing it, and where its composition window shows, in the window's
  // client coordinates. A platform without an input method keeps it closed and ignores
  // the requests.
  virtual bool ime_open(WindowHandle /*window*/) { return false; }
  virtual void set_ime_open(WindowHandle /*window*/, bool /*open*/) {}
  virtual void set_ime_composition_position(WindowHandle /*window*/, Point /*client_point*/) {}
  // Closes the input method's status window of a window (the open state stays as it is).
  virtual void close_ime_status_window(WindowHandle /*window*/) {}
  // Whether text is being composed in the window's input method, not yet handed over.
  virtual bool ime_composing(WindowHandle /*window*/) { return false; }
};

}  // namespace kobu::platform

#pragma once

struct _SDL_Joystick;
typedef struct _SDL_Joystick SDL_Joystick;
struct SDL_Cursor;
typedef struct SDL_Cursor SDL_Cursor;

#include <map>

#include "platform/input.h"
#include "platform/sdl/key_state_table.h"

namespace kobu::platform::sdl {

class SdlWindowSystem;

// Polled input: the key table and the input method's composition that the window system
// keeps from SDL's events, the mouse position SDL keeps from them and SDL's cursor. Main
// thread only.
class SdlInput final : public Input {
 public:
  SdlInput(KeyStateTable& keys, SdlWindowSystem& windows) : keys_(keys), windows_(windows) {}

  KeyboardState keyboard_state() override;
  std::int16_t key_state(int virtual_key) override;
  // Only the table changes: the game calls this to forget a key it has acted on, and no
  // message is expected for it.
  void send_key_up(int virtual_key) override;
  Point cursor_position() override;
  int show_cursor(bool show) override;
  void set_cursor_position(Point screen_point) override;
  // Each shape is made into an SDL cursor once, a picture by its resource number; when SDL
  // cannot make one, its default cursor (an arrow) stands in.
  void set_system_cursor(SystemCursor shape) override;
  void set_cursor_picture(const CursorPicture& cursor) override;
  // What SDL shows now: the resource number of a picture, -1 the system arrow, -2 the
  // system wait cursor, 0 anything else (SDL's default).
  int shown_cursor() const;
  int joystick_count() override;
  bool joystick_basic(int id, JoystickState& state) override;
  bool joystick_extended(int id, JoystickState& state) override;
  // SDL's text input stays on whatever the game asks: typed characters, plain ones
  // included, only arrive through it, so closing it would silence the character queue.
  // The open state is kept for the game to read; the composition position goes to SDL,
  // which places the system input method's window there.
  bool ime_open(WindowHandle) override { return ime_open_; }
  void set_ime_open(WindowHandle, bool open) override { ime_open_ = open; }
  void set_ime_composition_position(WindowHandle window, Point client_point) override;
  // The input method's windows go: text input stops, which closes them and drops a
  // composition, and starts again at once, since typed characters only arrive through it.
  void close_ime_status_window(WindowHandle window) override;
  bool ime_composing(WindowHandle window) override;

  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;
  ~SdlInput() override;

 private:
  // The SDL joystick for a joystick number, opened on first use; nullptr when absent.
  SDL_Joystick* open_joystick(int id);

  // Shows the cursor, or SDL's default when there is none.
  void show_shape(SDL_Cursor* cursor);

  KeyStateTable& keys_;
  SdlWindowSystem& windows_;
  int cursor_count_ = 0;
  SDL_Cursor* system_cursors_[2] = {nullptr, nullptr};  // arrow, wait
  std::map<int, SDL_Cursor*> picture_cursors_;          // by resource number
  SDL_Joystick* joysticks_[2] = {nullptr, nullptr};
  bool ime_open_ = false;
};

}  // namespace kobu::platform::sdl

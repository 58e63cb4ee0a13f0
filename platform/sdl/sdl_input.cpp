#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

KeyboardState SdlInput::keyboard_state() { return keys_.bytes(); }

std::int16_t SdlInput::key_state(int virtual_key) { return keys_.key_state(virtual_key); }

void SdlInput::send_key_up(int virtual_key) { keys_.release(virtual_key); }

// Over a window, the position is the one its own mouse events last told: SDL's global
// state is read from the server only when SDL has seen a device move, which synthetic motion
// (remote desktops, input sharing tools, xdotool) never shows it. Outside every window of
// the program, the global state is all there is.
Point SdlInput::cursor_position() {
  Point p;
  if (SDL_Window* over = SDL_GetMouseFocus()) {
    Point at;
    SDL_GetMouseState(&at.x, &at.y);
    SDL_GetWindowPosition(over, &p.x, &p.y);
    return {p.x + at.x, p.y + at.y};
  }
  SDL_GetGlobalMouseState(&p.x, &p.y);
  return p;
}

// The cursor is visible while the count is 0 or more, so hides and shows must pair up: from 0, two
// hides give -2, and one show then gives -1, still hidden.
int SdlInput::show_cursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  SDL_ShowCursor(cursor_count_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return cursor_count_;
}

void SdlInput::set_cursor_position(Point screen_point) { SDL_WarpMouseGlobal(screen_point.x, screen_point.y); }

// SDL_SetCursor(nullptr) only redraws the current cursor, so without naming the default the
// previous shape would stay.
void SdlInput::show_shape(SDL_Cursor* cursor) { SDL_SetCursor(cursor != nullptr ? cursor : SDL_GetDefaultCursor()); }

void SdlInput::set_system_cursor(SystemCursor shape) {
  const bool wait = shape == SystemCursor::Wait;
  // A reference to the slot, so the new cursor is kept; a failed creation leaves it null and is
  // tried again next time.
  SDL_Cursor*& made = system_cursors_[wait ? 1 : 0];
  if (made == nullptr) made = SDL_CreateSystemCursor(wait ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
  show_shape(made);
}

// A resource number always names the same picture, so the cursor made of it is kept.
void SdlInput::set_cursor_picture(const CursorPicture& cursor) {
  SDL_Cursor*& made = picture_cursors_[cursor.picture.resource];
  if (made == nullptr) {
    if (SDL_Surface* surface = surface_of(cursor.picture)) {
      made = SDL_CreateColorCursor(surface, cursor.hot_spot.x, cursor.hot_spot.y);  // copies the pixels
      SDL_FreeSurface(surface);
    }
  }
  show_shape(made);
}

int SdlInput::shown_cursor() const {
  SDL_Cursor* shown = SDL_GetCursor();
  // Slots not made yet are null too; without this test a null cursor would match the arrow's empty
  // slot and return -1.
  if (shown == nullptr) return 0;
  if (shown == system_cursors_[0]) return -1;
  if (shown == system_cursors_[1]) return -2;
  for (const auto& [resource, made] : picture_cursors_)
    if (made == shown) return resource;
  return 0;
}

// SDL places the composition window for the window that has the keyboard focus, which is
// the main window whenever the game is being typed into; client coordinates are SDL's
// window coordinates.
void SdlInput::set_ime_composition_position(WindowHandle, Point client_point) {
  SDL_Rect rect{client_point.x, client_point.y, 1, 1};
  SDL_SetTextInputRect(&rect);
}

void SdlInput::close_ime_status_window(WindowHandle window) {
  SDL_StopTextInput();
  SDL_StartTextInput();
  windows_.end_composition(window);
}

bool SdlInput::ime_composing(WindowHandle window) { return windows_.composing(window); }

SdlInput::~SdlInput() {
  for (SDL_Joystick*& joystick : joysticks_)
    if (joystick) SDL_JoystickClose(joystick);
  // SDL puts its default back when the cursor it shows is freed.
  for (SDL_Cursor* cursor : system_cursors_)
    if (cursor) SDL_FreeCursor(cursor);
  for (const auto& [resource, cursor] : picture_cursors_)
    if (cursor) SDL_FreeCursor(cursor);
}

// The old joystick functions numbered two joysticks, 0 and 1; SDL's first two devices
// take those numbers.
int SdlInput::joystick_count() { return SDL_NumJoysticks() > 0 ? 2 : 0; }

SDL_Joystick* SdlInput::open_joystick(int id) {
  if (id < 0 || id > 1) return nullptr;
  SDL_JoystickUpdate();
  // An unplugged device is closed first, so that its slot can take whatever SDL now lists under
  // this number.
  if (joysticks_[id] && !SDL_JoystickGetAttached(joysticks_[id])) {
    SDL_JoystickClose(joysticks_[id]);
    joysticks_[id] = nullptr;
  }
  if (!joysticks_[id] && id < SDL_NumJoysticks()) joysticks_[id] = SDL_JoystickOpen(id);
  return joysticks_[id];
}

namespace {

// SDL axes run from -32768 to 32767; the joystick convention from 0 to 65535.
std::uint32_t axis(SDL_Joystick* joystick, int n) {
  // A missing axis reads as centred, just as a resting 0 does; -32768 becomes 0 and 32767 becomes
  // 65535.
  if (n >= SDL_JoystickNumAxes(joystick)) return 32768;
  return static_cast<std::uint32_t>(SDL_JoystickGetAxis(joystick, n) + 32768);
}

// Bit b stands for button b, so buttons 0 and 2 held give 5. The count must not exceed 32, the
// width of the word.
std::uint32_t buttons(SDL_Joystick* joystick, int count) {
  std::uint32_t word = 0;
  const int n = std::min(count, SDL_JoystickNumButtons(joystick));
  for (int b = 0; b < n; ++b)
    if (SDL_JoystickGetButton(joystick, b)) word |= 1u << b;
  return word;
}

// Hundredths of a degree clockwise from up; 65535 when the hat is centred or there is none.
std::uint32_t point_of_view(SDL_Joystick* joystick) {
  if (SDL_JoystickNumHats(joystick) < 1) return 65535;
  switch (SDL_JoystickGetHat(joystick, 0)) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 65535;
  }
}

}  // namespace

bool SdlInput::joystick_basic(int id, JoystickState& state) {
  SDL_Joystick* joystick = open_joystick(id);
  if (!joystick) return false;
  // Puts r, u, v and pov, which this call does not read, back to their defaults; on failure the
  // caller's state stays untouched.
  state = JoystickState{};
  state.x = axis(joystick, 0);
  state.y = axis(joystick, 1);
  state.z = axis(joystick, 2);
  state.buttons = buttons(joystick, 32);
  return true;
}

bool SdlInput::joystick_extended(int id, JoystickState& state) {
  SDL_Joystick* joystick = open_joystick(id);
  if (!joystick) return false;
  state.x = axis(joystick, 0);
  state.y = axis(joystick, 1);
  state.z = axis(joystick, 2);
  state.r = axis(joystick, 3);
  state.u = axis(joystick, 4);
  state.v = axis(joystick, 5);
  state.buttons = buttons(joystick, 32);
  state.pov = point_of_view(joystick);
  return true;
}

}  // namespace kobu::platform::sdl

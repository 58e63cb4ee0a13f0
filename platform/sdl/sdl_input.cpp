#include "platform/sdl/sdl_input.h"

#include <SDL.h>

namespace kobu::platform::sdl {

KeyboardState SdlInput::keyboard_state() { return keys_.bytes(); }

std::int16_t SdlInput::key_state(int virtual_key) { return keys_.key_state(virtual_key); }

void SdlInput::send_key_up(int virtual_key) { keys_.release(virtual_key); }

Point SdlInput::cursor_position() {
  Point p;
  SDL_GetGlobalMouseState(&p.x, &p.y);
  return p;
}

int SdlInput::show_cursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  SDL_ShowCursor(cursor_count_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return cursor_count_;
}

}  // namespace kobu::platform::sdl

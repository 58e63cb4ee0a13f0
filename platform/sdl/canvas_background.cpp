// The web page's window is a canvas on the page's own black background: SDL's Emscripten
// driver has no window behind it to paint.
#include "platform/sdl/black_window_background.h"

namespace kobu::platform::sdl {

void give_black_background(SDL_Window*) {}

}  // namespace kobu::platform::sdl

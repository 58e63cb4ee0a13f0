#include "platform/sdl/black_window_background.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace kobu::platform::sdl {

// SDL makes its X11 windows without a background, so the server leaves an exposed part as
// it was until the program paints it. A background pixel of 0 is black in the true-colour
// visuals SDL chooses; set before the window is mapped, it paints the first exposure too.
void give_black_background(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetWindowBackground(info.info.x11.display, info.info.x11.window, 0);
  XFlush(info.info.x11.display);
}

}  // namespace kobu::platform::sdl

#include "platform/sdl/sdl_video_session.h"

#include <SDL.h>

#include <string>

namespace kobu::platform::sdl {
namespace {

bool without_display(const std::string& driver) {
  return driver == "offscreen" || driver == "dummy";
}

// A substring test, so a list counts too: the hint x11,dummy requests dummy.
bool requested(const std::string& driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // also reads SDL_VIDEODRIVER
  return hint != nullptr && std::string(hint).find(driver) != std::string::npos;
}

}  // namespace

SdlVideoSession::SdlVideoSession() {
  // A click that brings a window to the front is also a click in it, as on Windows. SDL's
  // X11 driver otherwise drops a click that comes within 10 ms of the window getting the
  // keyboard, which on a busy machine is any click that activates the window: the program
  // sees both at once.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The pictures the program draws itself (the GDI- and DirectDraw-like presenters) go to
  // the window as plain images (X11's shared-memory images). SDL would otherwise put each
  // one through an OpenGL texture, which with a software OpenGL (virtual machines, remote
  // desktops) takes a large share of a core every frame for the same pixels. The
  // environment variable SDL_FRAMEBUFFER_ACCELERATION still chooses otherwise.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) {
    std::string reason = SDL_GetError();
    SDL_Quit();
    throw VideoUnavailable(reason);
  }
  const char* current = SDL_GetCurrentVideoDriver();
  const std::string driver = current != nullptr ? current : "";
  if (without_display(driver) && !requested(driver)) {
    SDL_Quit();
    throw VideoUnavailable("no display found (SDL offered only its " + driver + " driver)");
  }
}

SdlVideoSession::~SdlVideoSession() { SDL_Quit(); }

}  // namespace kobu::platform::sdl

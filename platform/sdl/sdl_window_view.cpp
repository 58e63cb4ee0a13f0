// Window scaling (part of SdlWindowSystem). A game's screen of 640 × 480 is a stamp on
// today's desktops, so a framed window is made a whole multiple of the client size the game
// asks for, and the picture is enlarged into it. The game never learns of it: the client
// size it is told (WM_SIZE, the client-size query) stays its own, and mouse positions come
// back in its coordinates. A window in full screen is shown at its own size: there the
// display enlarges the screen itself.
#include <algorithm>
#include <cstdio>

#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {
namespace {

Size window_size(SDL_Window* window) {
  Size size;
  SDL_GetWindowSize(window, &size.width, &size.height);
  return size;
}

bool in_fullscreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

struct Borders {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Without a window manager (or before it has framed the window) there are none to know of.
Borders borders_of(SDL_Window* window) {
  Borders b;
  if (window == nullptr || SDL_GetWindowBordersSize(window, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
  return b;
}

SDL_Rect usable_bounds(SDL_Window* window) {
  const int display = window != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
  SDL_Rect bounds{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) SDL_GetDisplayBounds(display, &bounds);
  return bounds;
}

}  // namespace

Size SdlWindowSystem::game_client_size(const Window& window) const {
  if (!window.scaled || in_fullscreen(window.sdl)) return window_size(window.sdl);
  return window.client;
}

int SdlWindowSystem::factor_for(const Window& window, Size client) {
  const SDL_Rect bounds = usable_bounds(window.sdl);
  const Borders b = borders_of(window.sdl);
  const Size area{bounds.w - b.left - b.right, bounds.h - b.top - b.bottom};
  const WindowFactor chosen = window_factor(scaling_.factor, area, client);
  // Said once for each size of the game's screen that does not fit as asked.
  if (chosen.reduced && told_reduced_ != std::pair{client.width, client.height}) {
    told_reduced_ = std::pair{client.width, client.height};
    std::fprintf(stderr,
                 "kobu: %d times the game screen (%d x %d) does not fit the desktop (%d x %d); the window is %d "
                 "times it instead\n",
                 scaling_.factor, client.width, client.height, area.width, area.height, chosen.factor);
  }
  return chosen.factor;
}

PictureFit SdlWindowSystem::fit(const Window& window, Size area) const {
  const Size client = game_client_size(window);
  return scaling_.smooth ? aspect_fit(area, client) : whole_factor_fit(area, client);
}

Point SdlWindowSystem::window_to_client(const Window& window, Point p) const {
  if (!window.scaled) return p;
  return area_to_picture(fit(window, window_size(window.sdl)), game_client_size(window), p);
}

Point SdlWindowSystem::client_to_window(const Window& window, Point p) const {
  if (!window.scaled) return p;
  const PixelRect at =
      picture_to_area(fit(window, window_size(window.sdl)), game_client_size(window), {p.x, p.y, 1, 1});
  return {at.x, at.y};
}

void SdlWindowSystem::resize_scaled(Window& window, Size client) {
  window.client = {std::max(1, client.width), std::max(1, client.height)};
  const int k = factor_for(window, window.client);
  // Smaller than the game's own size the picture would be cut.
  SDL_SetWindowMinimumSize(window.sdl, window.client.width, window.client.height);
  SDL_SetWindowSize(window.sdl, k * window.client.width, k * window.client.height);
}

void SdlWindowSystem::place_client(WindowHandle handle, const PixelRect& client) {
  Window* window = find(handle);
  if (window == nullptr || in_fullscreen(window->sdl)) return;
  if (!window->scaled) {
    SDL_SetWindowPosition(window->sdl, client.x, client.y);
    SDL_SetWindowSize(window->sdl, std::max(1, client.width), std::max(1, client.height));
    return;
  }
  resize_scaled(*window, {client.width, client.height});
  // Enlarged about the centre the game chose, but not off the work area's top left.
  const Size size = window_size(window->sdl);
  const int shift_x = (size.width - window->client.width) / 2, shift_y = (size.height - window->client.height) / 2;
  const SDL_Rect bounds = usable_bounds(window->sdl);
  const Borders b = borders_of(window->sdl);
  const int x = shift_x > 0 ? std::max(client.x - shift_x, bounds.x + b.left) : client.x;
  const int y = shift_y > 0 ? std::max(client.y - shift_y, bounds.y + b.top) : client.y;
  SDL_SetWindowPosition(window->sdl, x, y);
}

WindowView SdlWindowSystem::view(SDL_Window* sdl_window, Size drawable) {
  for (const auto& [handle, window] : windows_) {
    if (window.sdl != sdl_window) continue;
    return {game_client_size(window), fit(window, window_size(sdl_window)), fit(window, drawable),
            scaling_.smooth && window.scaled};
  }
  const PictureFit identity{{0, 0, drawable.width, drawable.height}, 1};
  return {drawable, identity, identity, false};
}

}  // namespace kobu::platform::sdl

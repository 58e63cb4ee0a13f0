#pragma once
// The pieces of a window's picture every presenter of the SDL platform shares: the movies'
// video areas as the window shows them (enlarged with the game's picture), and the stretch of
// a picture onto a surface, in square blocks or smoothly filtered.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/movie/video_areas.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

SDL_Rect to_sdl(const PixelRect& r);

// One video area's part inside the client area: its pixels (top-down 0xAARRGGBB rows of
// `size`) and where they go in the drawable.
struct VideoPart {
  std::vector<std::uint32_t> pixels;
  Size size;
  SDL_Rect to{};
};

// Each visible area of `areas` (null for none) as the window of `view` shows it.
void for_each_video_part(VideoAreas* areas, const WindowView& view, const std::function<void(const VideoPart&)>& draw);

// Copies `from_rect` of `from` (all of it when null) onto `to_rect` of `to`, scaled: nearest
// pixel, or with `smooth` the bilinear filter (where both surfaces have the same 32-bit
// format and the rectangle lies inside `to`; elsewhere nearest).
void stretch(SDL_Surface* from, const SDL_Rect* from_rect, SDL_Surface* to, const SDL_Rect& to_rect, bool smooth);

// The video areas drawn over a surface that shows the window; the rectangles drawn are
// added to `drawn` when given.
void draw_video_parts(VideoAreas* areas, const WindowView& view, SDL_Surface* target, std::vector<SDL_Rect>* drawn);

}  // namespace kobu::platform::sdl

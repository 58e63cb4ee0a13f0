/*
 * Cuts each visible movie area down to the client area, places it in the drawable and scales it
 * onto a surface. draw_video_parts gets the parts from for_each_video_part through a callback,
 * wraps their pixels as a surface and passes that to stretch. Nothing is kept between calls.
 */
#include "platform/sdl/sdl_window_picture.h"

namespace kobu::platform::sdl {

SDL_Rect to_sdl(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

void for_each_video_part(VideoAreas* areas, const WindowView& view, const std::function<void(const VideoPart&)>& draw) {
  if (areas == nullptr) return;
  const PixelRect client{0, 0, view.client.width, view.client.height};
  areas->for_each_visible([&](const PixelRect& area, const MovieFrame& frame) {
    // Only what lies over the client area is made: an area a script asked to be huge costs
    // no more than the window.
    const PixelRect visible = intersection(area, client);
    VideoPart part;
    part.to = to_sdl(picture_to_area(view.in_drawable, view.client, visible));
    // A picture made as large as the window shows it (an overlay drawn for an enlarged
    // window) is shown as it is.
    if (visible == area && frame.width == part.to.w && frame.height == part.to.h &&
        frame.pixels.size() == static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height)) {
      part.pixels = frame.pixels;
      part.size = {frame.width, frame.height};
    } else {
      // Cut at client scale, leaving enlargement to the drawing: in a 640 wide client, an area at
      // x 600 and 100 wide gives a part 40 wide.
      part.pixels = visible_part(frame, area, visible);
      part.size = {visible.width, visible.height};
    }
    if (part.pixels.empty()) return;
    draw(part);
  });
}

void stretch(SDL_Surface* from, const SDL_Rect* from_rect, SDL_Surface* to, const SDL_Rect& to_rect, bool smooth) {
  // A copy, since SDL_BlitScaled writes the clipped rectangle back.
  SDL_Rect at = to_rect;
  const bool inside = at.x >= 0 && at.y >= 0 && at.x + at.w <= to->w && at.y + at.h <= to->h;
  if (smooth && inside && to->format->BytesPerPixel == 4) {
    if (from->format->format == to->format->format) {
      if (SDL_SoftStretchLinear(from, from_rect, to, &at) == 0) return;
    } else if (SDL_Surface* same = SDL_ConvertSurface(from, to->format, 0)) {
      const int done = SDL_SoftStretchLinear(same, from_rect, to, &at);
      SDL_FreeSurface(same);
      if (done == 0) return;
    }
  }
  // Also reached when the conversion or the linear stretch fails; this call clips to the target.
  SDL_BlitScaled(from, from_rect, to, &at);
}

void draw_video_parts(VideoAreas* areas, const WindowView& view, SDL_Surface* target, std::vector<SDL_Rect>* drawn) {
  for_each_video_part(areas, view, [&](const VideoPart& part) {
    // Borrows the part's pixels, so it is freed before the callback returns.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(part.pixels.data()), part.size.width,
                                           part.size.height, 32, part.size.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr) return;
    // Surfaces with alpha blend by default; the movie must replace what lies beneath.
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    stretch(picture, nullptr, target, part.to, view.smooth);
    SDL_FreeSurface(picture);
    SDL_Rect shown = part.to, whole{0, 0, target->w, target->h};
    // Clipped to the target; a part wholly outside adds nothing.
    if (drawn != nullptr && SDL_IntersectRect(&shown, &whole, &shown)) drawn->push_back(shown);
  });
}

}  // namespace kobu::platform::sdl

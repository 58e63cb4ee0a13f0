// The display's part in movie playback: where the video window goes, and the bands of the
// client area around it that the back ends still present.
#include <algorithm>

#include "screen/display.h"

namespace kobu::screen {

// The screen is shown enlarged by `scale`, so a requested rectangle is in screen pixels
// and enlarged with it; a movie at its own size stays at its own size.
platform::PixelRect Display::movie_area(const platform::PixelRect& requested, platform::Size native) {
  const std::int32_t k = std::max(state_.scale, 1);
  const std::int32_t screen_w = state_.screen_width * k, screen_h = state_.screen_height * k;
  const bool full = state_.fullscreen == 1;
  const platform::DisplayMode mode = platform_display().current_mode();
  if (requested.x < 0) {
    const std::int32_t area_w = full ? mode.width : screen_w, area_h = full ? mode.height : screen_h;
    return {(area_w - native.width) / 2, (area_h - native.height) / 2, native.width, native.height};
  }
  const platform::PixelRect scaled{requested.x * k, requested.y * k, requested.width * k, requested.height * k};
  if (!full) return scaled;
  return {(mode.width - screen_w) / 2 + scaled.x, (mode.height - screen_h) / 2 + scaled.y, scaled.width,
          scaled.height};
}

void Display::prepare_for_movie() {
  if (uses_direct3d()) recreate_display();
}

bool Display::movie_in_window() const { return movie_ && movie_->movie_playing(); }

std::vector<platform::PixelRect> movie_bands(const platform::PixelRect& movie, std::int32_t width,
                                             std::int32_t height) {
  std::vector<platform::PixelRect> bands;
  auto add = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    x0 = std::clamp(x0, 0, width);
    x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height);
    y1 = std::clamp(y1, 0, height);
    if (x1 > x0 && y1 > y0) bands.push_back({x0, y0, x1 - x0, y1 - y0});
  };
  const std::int32_t right = movie.x + movie.width, bottom = movie.y + movie.height;
  add(0, 0, width, movie.y);                 // above
  add(0, bottom, width, height);             // below
  add(0, movie.y, movie.x, bottom);          // left
  add(right, movie.y, width, bottom);        // right
  return bands;
}

std::vector<platform::GpuRect> Display::window_bands() {
  std::vector<platform::GpuRect> rects;
  if (!movie_in_window()) return rects;
  const platform::Size size = platform_.windows().client_size(window());
  for (const platform::PixelRect& b : movie_bands(movie_->video_area(), size.width, size.height))
    rects.push_back({b.x, b.y, b.x + b.width, b.y + b.height});
  // A movie over the whole client area still leaves nothing to present, not everything.
  if (rects.empty()) rects.push_back({0, 0, 0, 0});
  return rects;
}

platform::PixelRect Display::video_area_at(platform::Point origin) const {
  platform::PixelRect r = movie_ ? movie_->video_area() : platform::PixelRect{};
  r.x += origin.x;
  r.y += origin.y;
  return r;
}

std::vector<TransferRects> around(const TransferRects& at, const platform::PixelRect& movie, std::int32_t scale) {
  const std::int32_t k = std::max(scale, 1);
  const platform::PixelRect local{movie.x - at.destination.x, movie.y - at.destination.y, movie.width, movie.height};
  std::vector<TransferRects> parts;
  for (const platform::PixelRect& b : movie_bands(local, at.destination.width, at.destination.height)) {
    TransferRects part;
    part.destination = {at.destination.x + b.x, at.destination.y + b.y, b.width, b.height};
    const std::int32_t x0 = b.x / k, y0 = b.y / k;
    const std::int32_t x1 = (b.x + b.width + k - 1) / k, y1 = (b.y + b.height + k - 1) / k;
    part.source = {at.source.x + x0, at.source.y + y0, x1 - x0, y1 - y0};
    if (k > 1) part.destination = {at.destination.x + x0 * k, at.destination.y + y0 * k, (x1 - x0) * k, (y1 - y0) * k};
    parts.push_back(part);
  }
  return parts;
}

}  // namespace kobu::screen

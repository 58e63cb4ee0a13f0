/*
 * Keeps pointers to movie players and overlays and paints what they show into a window's picture.
 * for_each_visible fetches a frame from each visible one, and draw_over hands it to draw_scaled,
 * which clips and scales it. Overlays come second, so their pixels replace a movie's where the two
 * overlap. visible_part uses the same scaler on a fresh picture.
 */
#include "platform/movie/video_areas.h"

#include <algorithm>

namespace kobu::platform {

// The lists do not own what they point to, so an object must be removed before it is destroyed;
// removing one that is not listed changes nothing.
void VideoAreas::remove(MoviePlayer& player) { std::erase(players_, &player); }
void VideoAreas::remove(OverlayPicture& overlay) { std::erase(overlays_, &overlay); }

void VideoAreas::draw_over(std::vector<std::uint32_t>& picture, Size size) {
  if (picture.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) return;
  for_each_visible([&](const PixelRect& area, const MovieFrame& frame) { draw_scaled(frame, area, picture.data(), size); });
}

// Visibility alone decides, so an owner is listed even while its area has no picture yet.
std::vector<WindowHandle> VideoAreas::visible_owners() const {
  std::vector<WindowHandle> owners;
  for (const MoviePlayer* p : players_)
    if (p->visible() && std::find(owners.begin(), owners.end(), p->owner()) == owners.end()) owners.push_back(p->owner());
  for (const OverlayPicture* o : overlays_)
    if (o->visible() && std::find(owners.begin(), owners.end(), o->owner()) == owners.end()) owners.push_back(o->owner());
  return owners;
}

void VideoAreas::for_each_visible(const std::function<void(const PixelRect& area, const MovieFrame& frame)>& draw) {
  // One frame serves all the areas: what `draw` receives is overwritten by the next, so it must be
  // copied to be kept.
  MovieFrame frame;
  for (MoviePlayer* p : players_)
    if (p->visible() && p->current_frame(frame)) draw(p->window_position(), frame);
  for (OverlayPicture* o : overlays_)
    if (o->visible() && o->current_frame(frame)) draw(o->area(), frame);
}

void draw_scaled(const MovieFrame& frame, const PixelRect& area, std::uint32_t* picture, Size size) {
  if (area.width <= 0 || area.height <= 0 || frame.width <= 0 || frame.height <= 0) return;
  const int x0 = std::max(area.x, 0), x1 = std::min<std::int64_t>(std::int64_t{area.x} + area.width, size.width);
  const int y0 = std::max(area.y, 0), y1 = std::min<std::int64_t>(std::int64_t{area.y} + area.height, size.height);
  // Without this a negative width would become a huge count.
  if (x0 >= x1) return;
  const auto count = static_cast<std::size_t>(x1 - x0);
  // Column x shows source column (x - area.x) * frame.width / area.width. A movie drawn at
  // its own width copies each row as it is; any other width steps through the columns
  // with the quotient and remainder of that division instead of dividing at every pixel.
  const bool same_width = frame.width == area.width;
  std::vector<std::uint32_t> columns;
  if (!same_width) {
    columns.resize(count);
    // A frame 5 wide in an area 3 wide has step 1 and rest 2, giving columns 0, 1, 3: r reaches 4
    // on the way to the third, so q gains one more.
    const std::int64_t step = frame.width / area.width, rest = frame.width % area.width;
    const std::int64_t start = std::int64_t{x0 - area.x} * frame.width;
    std::int64_t q = start / area.width, r = start % area.width;
    for (std::size_t k = 0; k < count; ++k) {
      columns[k] = static_cast<std::uint32_t>(q);
      q += step;
      r += rest;
      if (r >= area.width) {
        ++q;
        r -= area.width;
      }
    }
  }
  for (int y = y0; y < y1; ++y) {
    const auto sy = static_cast<std::size_t>(std::int64_t{y - area.y} * frame.height / area.height);
    const std::uint32_t* src = frame.pixels.data() + sy * static_cast<std::size_t>(frame.width);
    std::uint32_t* dst = picture + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + x0;
    if (same_width)
      std::copy_n(src + (x0 - area.x), count, dst);
    else
      for (std::size_t k = 0; k < count; ++k) dst[k] = src[columns[k]];
  }
}

std::vector<std::uint32_t> visible_part(const MovieFrame& frame, const PixelRect& area, const PixelRect& visible) {
  if (visible.width <= 0 || visible.height <= 0) return {};
  const Size size{visible.width, visible.height};
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
  // The area is moved so that visible's corner is the origin: with area.x 100 and visible.x 120 it
  // starts at -20, and column 0 shows the area's column 20.
  draw_scaled(frame, {area.x - visible.x, area.y - visible.y, area.width, area.height}, picture.data(), size);
  return picture;
}

}  // namespace kobu::platform

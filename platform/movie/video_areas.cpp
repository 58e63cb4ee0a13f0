#include "platform/movie/video_areas.h"

#include <algorithm>

namespace kobu::platform {

void VideoAreas::remove(MoviePlayer& player) { std::erase(players_, &player); }
void VideoAreas::remove(OverlayPicture& overlay) { std::erase(overlays_, &overlay); }

void VideoAreas::draw_over(std::vector<std::uint32_t>& picture, Size size) {
  if (picture.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height)) return;
  for_each_visible([&](const PixelRect& area, const MovieFrame& frame) { draw_scaled(frame, area, picture.data(), size); });
}

std::vector<WindowHandle> VideoAreas::visible_owners() const {
  std::vector<WindowHandle> owners;
  for (const MoviePlayer* p : players_)
    if (p->visible() && std::find(owners.begin(), owners.end(), p->owner()) == owners.end()) owners.push_back(p->owner());
  for (const OverlayPicture* o : overlays_)
    if (o->visible() && std::find(owners.begin(), owners.end(), o->owner()) == owners.end()) owners.push_back(o->owner());
  return owners;
}

void VideoAreas::for_each_visible(const std::function<void(const PixelRect& area, const MovieFrame& frame)>& draw) {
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
  for (int y = y0; y < y1; ++y) {
    const auto sy = static_cast<std::size_t>(std::int64_t{y - area.y} * frame.height / area.height);
    const std::uint32_t* src = frame.pixels.data() + sy * static_cast<std::size_t>(frame.width);
    std::uint32_t* dst = picture + static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width);
    for (int x = x0; x < x1; ++x) dst[x] = src[std::int64_t{x - area.x} * frame.width / area.width];
  }
}

std::vector<std::uint32_t> visible_part(const MovieFrame& frame, const PixelRect& area, const PixelRect& visible) {
  if (visible.width <= 0 || visible.height <= 0) return {};
  const Size size{visible.width, visible.height};
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), 0);
  draw_scaled(frame, {area.x - visible.x, area.y - visible.y, area.width, area.height}, picture.data(), size);
  return picture;
}

}  // namespace kobu::platform

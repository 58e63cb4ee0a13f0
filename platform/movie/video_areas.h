#pragma once
// The video areas of the movie players that exist, drawn over a window's picture the way a
// child window covers its owner. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/movie_player.h"

namespace kobu::platform {

class VideoAreas {
 public:
  void add(MoviePlayer& player) { players_.push_back(&player); }
  void remove(MoviePlayer& player);
  // Each visible area's current picture, scaled to the area, over `picture` (top-down
  // 0xAARRGGBB rows of `size`; areas are in its coordinates).
  void draw_over(std::vector<std::uint32_t>& picture, Size size);
  // The windows that have a visible area over them.
  std::vector<WindowHandle> visible_owners() const;
  // Each visible area with its current picture, in the order they were made.
  void for_each_visible(const std::function<void(const PixelRect& area, const MovieFrame& frame)>& draw);

 private:
  std::vector<MoviePlayer*> players_;
};

// `frame` scaled to `area` (nearest pixel), clipped to the picture.
void draw_scaled(const MovieFrame& frame, const PixelRect& area, std::uint32_t* picture, Size size);
// The part `visible` (a rectangle inside `area`, in the same coordinates) of `frame` scaled to
// `area`, as a picture of its own of visible's size: what a video area shows of itself inside
// a client area, before a window enlarges it. Empty when nothing is visible.
std::vector<std::uint32_t> visible_part(const MovieFrame& frame, const PixelRect& area, const PixelRect& visible);

}  // namespace kobu::platform

#pragma once
// The video areas of the movie players that exist, drawn over a window's picture the way a
// child window covers its owner. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/movie_player.h"

namespace kobu::platform {

// A picture of the program's own that covers part of a window as a video area does (the
// backlog), drawn over the video areas.
class OverlayPicture {
 public:
  virtual ~OverlayPicture() = default;
  virtual bool visible() const = 0;
  virtual WindowHandle owner() const = 0;
  // Where it is, in the owner's client coordinates.
  virtual PixelRect area() const = 0;
  // Its picture now; false when it has none.
  virtual bool current_frame(MovieFrame& frame) = 0;
};

class VideoAreas {
 public:
  void add(MoviePlayer& player) { players_.push_back(&player); }
  void remove(MoviePlayer& player);
  void add(OverlayPicture& overlay) { overlays_.push_back(&overlay); }
  void remove(OverlayPicture& overlay);
  // Each visible area's current picture, scaled to the area, over `picture` (top-down
  // 0xAARRGGBB rows of `size`; areas are in its coordinates).
  void draw_over(std::vector<std::uint32_t>& picture, Size size);
  // The windows that have a visible area over them.
  std::vector<WindowHandle> visible_owners() const;
  // Each visible area with its current picture, in the order they were made, then each
  // visible overlay.
  void for_each_visible(const std::function<void(const PixelRect& area, const MovieFrame& frame)>& draw);

 private:
  std::vector<MoviePlayer*> players_;
  std::vector<OverlayPicture*> overlays_;
};

// `frame` scaled to `area` (nearest pixel), clipped to the picture.
void draw_scaled(const MovieFrame& frame, const PixelRect& area, std::uint32_t* picture, Size size);
// The part `visible` (a rectangle inside `area`, in the same coordinates) of `frame` scaled to
// `area`, as a picture of its own of visible's size: what a video area shows of itself inside
// a client area, before a window enlarges it. Empty when nothing is visible.
std::vector<std::uint32_t> visible_part(const MovieFrame& frame, const PixelRect& area, const PixelRect& visible);

}  // namespace kobu::platform

#pragma once
// The clipping rules of the drawing operations. Coordinates are widened to 64 bits so
// that hostile rectangles (huge or negative sizes) clip without overflow.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "gfx/frame.h"

namespace kobu::gfx {

struct Rect {
  std::int64_t x, y, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

// One-frame rectangle: cut at the left and top, then at the right and bottom.
inline Rect clip_one(const Frame& frame, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (x + w > frame.width) w = frame.width - x;
  if (y + h > frame.height) h = frame.height - y;
  return {x, y, w, h};
}

struct CopyRect {
  std::int64_t sx, sy, dx, dy, w, h;
  bool empty() const { return w <= 0 || h <= 0; }
};

// Two-frame copy: the destination's left and top edges, then the source's, then the
// right and bottom edges of the destination and of the source, in this order.
inline CopyRect clip_copy(const Frame& source, std::int64_t sx, std::int64_t sy, const Frame& dest,
                          std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h) {
  if (dx < 0) { sx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; h += dy; dy = 0; }
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (dx + w > dest.width) w = dest.width - dx;
  if (sx + w > source.width) w = source.width - sx;
  if (dy + h > dest.height) h = dest.height - dy;
  if (sy + h > source.height) h = source.height - sy;
  return {sx, sy, dx, dy, w, h};
}

// A frame a copy reads or writes, and the point of the rectangle's top-left corner in it.
struct ClipPoint {
  const Frame* frame;
  std::int64_t x, y;
};

// The clipping shared by the copies that move several points together. Each point in turn
// pulls every point right (down) by its negative x (y), shrinking the size; then the size
// is cut so that every point's rectangle ends inside its own frame.
template <std::size_t N>
void clip_together(std::array<ClipPoint, N>& points, std::int64_t& w, std::int64_t& h) {
  for (ClipPoint& s : points) {
    if (s.x < 0) {
      const std::int64_t by = -s.x;
      for (ClipPoint& o : points) o.x += by;
      w -= by;
    }
    if (s.y < 0) {
      const std::int64_t by = -s.y;
      for (ClipPoint& o : points) o.y += by;
      h -= by;
    }
  }
  for (const ClipPoint& s : points) {
    w = std::min(w, std::int64_t{s.frame->width} - s.x);
    h = std::min(h, std::int64_t{s.frame->height} - s.y);
  }
}

}  // namespace kobu::gfx

#pragma once
// Row by row over the rectangles of copies between two different frames. Rows are stored
// bottom-up, so the walk goes from the bottom row up: in address order, which the
// processor's prefetching follows best. Between two frames the order of rows changes
// nothing; a copy within one frame keeps the top-down order of its own rule.
#include <cstdint>

#include "gfx/frame.h"

namespace kobu::gfx {

// fn(destination row, source row) for rows h − 1 down to 0 of the rectangles at (dx, dy)
// and (sx, sy); both rectangles lie inside their frames.
template <typename Fn>
void for_each_row_up(Frame& dest, std::int64_t dx, std::int64_t dy, const Frame& source, std::int64_t sx,
                     std::int64_t sy, std::int64_t h, Fn fn) {
  for (std::int64_t row = h; row-- > 0;) fn(pixel_address(dest, dx, dy + row), pixel_address(source, sx, sy + row));
}

// Whether the bytes of two rectangles of w × h pixels (inside their frames) can share
// memory: always for one frame, unless the row ranges are apart.
inline bool may_overlap(const Frame& a, std::int64_t ay, const Frame& b, std::int64_t by, std::int64_t h) {
  if (&a != &b) return false;
  return ay < by + h && by < ay + h;
}

}  // namespace kobu::gfx

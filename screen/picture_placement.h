#pragma once
// Where a decoded picture lands in a frame: its top-left corner at frame point (x, y),
// clipped to the frame, rows counted from the top.
#include <cstdint>

#include "gfx/frame.h"
#include "gfx/frame_changes.h"
#include "screen/decoded_picture.h"

namespace kobu::screen {

struct Placement {
  // Visible picture columns [x0, x1) and rows [y0, y1), row 0 the top row.
  std::int64_t x0, x1, y0, y1;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Placement place(const gfx::Frame& frame, std::int64_t width, std::int64_t height, std::int64_t x, std::int64_t y);

// Marks the clipped destination rectangle by its corners (x + x0, y + y0) and
// (x + x1 − 1, y + y1 − 1).
void mark_placement(gfx::Frame& frame, const Placement& p, std::int64_t x, std::int64_t y,
                    gfx::FrameChangeListener* listener);

// The alpha-mode pair of a load: equal values store the picture's alpha bytes as data.
struct AlphaModes {
  std::int32_t a = 0;
  std::int32_t b = 0;
};

// Places the decoded pixels of an FD or FE picture into an 8-bit or 32-bit frame. Without
// an alpha plane the values are stored as they are (whole row segments into a 32-bit
// frame); with one they are blended when the two alpha values differ or are both 255.
// Only pixels the decoder finished are placed; the visible rectangle is marked when it is
// not empty.
void place_decoded(gfx::Frame& frame, const DecodedPicture& picture, std::int32_t x, std::int32_t y,
                   AlphaModes alpha, bool use_mmx, gfx::FrameChangeListener* listener);

}  // namespace kobu::screen

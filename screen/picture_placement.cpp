/*
 * Clips a decoded picture to the frame, copies its visible rows out of an array stored bottom row
 * first, then marks the clipped rectangle as changed.
 */
#include "screen/picture_placement.h"

#include <algorithm>

#include "base/copy_block.h"
#include "gfx/pixel_stores.h"

namespace kobu::screen {

// In a frame 100 wide, a picture 50 wide at x = −10 shows columns 10 to 49, and at x = 80 columns
// 0 to 19. Wholly outside, the end falls at or before the start, which empty() reports.
Placement place(const gfx::Frame& frame, std::int64_t width, std::int64_t height, std::int64_t x, std::int64_t y) {
  Placement p;
  p.x0 = std::max<std::int64_t>(0, -x);
  p.x1 = x + width > frame.width ? frame.width - x : width;
  p.y0 = std::max<std::int64_t>(0, -y);
  p.y1 = y + height > frame.height ? frame.height - y : height;
  return p;
}

void mark_placement(gfx::Frame& frame, const Placement& p, std::int64_t x, std::int64_t y,
                    gfx::FrameChangeListener* listener) {
  gfx::mark_frame_changed(frame, x + p.x0, y + p.y0, listener);
  gfx::mark_frame_changed(frame, x + p.x1 - 1, y + p.y1 - 1, listener);
}

void place_decoded(gfx::Frame& frame, const DecodedPicture& picture, std::int32_t x, std::int32_t y,
                   AlphaModes alpha, bool use_mmx, gfx::FrameChangeListener* listener) {
  if (!picture.pixels || !gfx::drawable(frame)) return;
  gfx::frame_prepare(frame);
  const std::int64_t width = picture.width;
  const Placement p = place(frame, width, picture.height, x, y);
  if (p.empty()) return;
  const bool blend = alpha.a != alpha.b || (alpha.a == 255 && alpha.b == 255);
  const std::uint32_t* pixels = picture.pixels.get();
  for (std::int64_t r = p.y0; r < p.y1; ++r) {
    // Picture row r (from the top) is array row height − 1 − r (from the bottom).
    const std::int64_t row = (picture.height - 1 - r) * width;
    // Decoding may have stopped early, which leaves the upper rows short. With width 10, height 4
    // and 25 entries decoded, picture row 1 starts at entry 20 and keeps 5 columns; row 0 starts
    // at 30 and is skipped.
    const std::int64_t end = std::min(p.x1, picture.decoded - row);
    if (end <= p.x0) continue;
    std::uint8_t* d = gfx::pixel_address(frame, x + p.x0, y + r);
    const std::uint32_t* s = pixels + row + p.x0;
    const std::int64_t count = end - p.x0;
    if (!picture.alpha_plane && frame.bits_per_pixel == 32) {
      base::copy_block(d, s, static_cast<std::size_t>(count) * 4, use_mmx);
    } else {
      for (std::int64_t c = 0; c < count; ++c, d += frame.pixel_step) {
        if (picture.alpha_plane && blend) gfx::put_pixel(frame, d, s[c]);
        else gfx::plain_store(frame, d, s[c]);
      }
    }
  }
  // Covers the whole clipped rectangle, including parts skipped as not decoded.
  mark_placement(frame, p, x, y, listener);
}

}  // namespace kobu::screen

/*
 * Draws just the pixels of a rectangle whose threshold falls in a half-open range, either with one
 * colour or from a source frame. Both operations prepare their frames, clip, and then count rows
 * and columns from the clipped corner when asking for a threshold, so clipping the left or top
 * edge shifts the pattern. The clipped corners are marked even when no pixel was drawn.
 */
#include "gfx/dissolve.h"

#include "gfx/clipping.h"
#include "gfx/pixel_stores.h"

namespace kobu::gfx {
namespace {

bool in_range(std::uint32_t t, std::int32_t lo, std::int32_t hi) {
  return std::int64_t{lo} <= t && std::int64_t{t} < hi;
}

}  // namespace

// The tile multiplier is odd, so it merely reorders the values modulo 256, and adjacent tiles do
// not repeat the same pattern. At r = 0, c = 16 it is 2 × 1 + 1 = 3, so a table entry of 100
// becomes 300 & 255 = 44.
std::uint32_t dissolve_threshold(const StartupTables& tables, std::int64_t r, std::int64_t c) {
  // Only the low 8 bits of the product count, so it is formed modulo 2^32.
  const auto tile = static_cast<std::uint32_t>(2 * (2 * (r / 16) + c / 16) + 1);
  return (tile * static_cast<std::uint32_t>(tables.dissolve_order[16 * (r % 16) + c % 16])) & 255;
}

void shufull(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::int32_t w,
             std::int32_t h, std::uint32_t colour, std::int32_t lo, std::int32_t hi) {
  frame_prepare(frame);
  const Rect r = clip_one(frame, x, y, w, h);
  if (!r.empty() && drawable(frame) && lo < hi) {
    for (std::int64_t row = 0; row < r.h; ++row) {
      std::uint8_t* p = pixel_address(frame, r.x, r.y + row);
      for (std::int64_t col = 0; col < r.w; ++col, p += frame.pixel_step)
        if (in_range(dissolve_threshold(ctx.tables, row, col), lo, hi)) plain_store(frame, p, colour);
    }
  }
  ctx.mark(frame, r.x, r.y);
  ctx.mark(frame, r.x + r.w, r.y + r.h);
}

void shucopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
             std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t lo, std::int32_t hi) {
  frame_prepare(source);
  frame_prepare(dest);
  const CopyRect r = clip_copy(source, sx, sy, dest, dx, dy, w, h);
  const bool same_depth = source.bits_per_pixel == dest.bits_per_pixel;
  if (!r.empty() && drawable(dest) && lo < hi && (!same_depth || drawable(source))) {
    for (std::int64_t row = 0; row < r.h; ++row) {
      const std::uint8_t* s = pixel_address(source, r.sx, r.sy + row);
      std::uint8_t* d = pixel_address(dest, r.dx, r.dy + row);
      for (std::int64_t col = 0; col < r.w; ++col, s += source.pixel_step, d += dest.pixel_step) {
        if (!in_range(dissolve_threshold(ctx.tables, row, col), lo, hi)) continue;
        if (same_depth && dest.bits_per_pixel == 32) {
          store32(d, load32(s));
        } else if (same_depth) {
          // At 8 bits, 255 is the transparent value and leaves the destination alone; the 32-bit
          // path above has no such key.
          if (*s != 255) *d = *s;
        } else {
          // Across depths just the low byte of the source colour survives, and a 32-bit
          // destination receives it with zero upper bytes.
          const auto b = static_cast<std::uint8_t>(colour_at(source, s));
          if (b == 255) continue;
          if (dest.bits_per_pixel == 8) *d = b;
          else store32(d, b);
        }
      }
    }
  }
  ctx.mark(dest, r.dx, r.dy);
  ctx.mark(dest, r.dx + r.w, r.dy + r.h);
}

}  // namespace kobu::gfx

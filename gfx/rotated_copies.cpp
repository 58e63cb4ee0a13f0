/*
 * Copies a source rectangle turned by an angle, walking the visible destination pixels and finding
 * a source point for each. That point is a pair of fixed-point numbers with 11 fraction bits,
 * moved by a constant step per column. Its whole part picks four source pixels, and its fraction
 * weights them in mix16 between 32-bit frames or in mix2048 otherwise. Two corners are marked
 * whether or not anything was drawn.
 */
#include "gfx/rotated_copies.h"

#include <array>
#include <cmath>

#include "gfx/pixel_stores.h"
#include "gfx/scaled_geometry.h"

namespace kobu::gfx {
namespace {

// The colours of (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1); 0 outside the frame.
std::array<std::uint32_t, 4> neighbours(const Frame& f, std::int64_t x, std::int64_t y) {
  // One address serves all four reads only when the right and lower neighbours are inside too;
  // past the last column or row the reads below supply 0, which darkens the edge.
  if (x >= 0 && y >= 0 && x + 1 < f.width && y + 1 < f.height) {
    const std::uint8_t* p = pixel_address(f, x, y);
    const std::int32_t b = bytes_per_pixel(f);
    return {colour_at(f, p), colour_at(f, p + b), colour_at(f, p + f.row_step), colour_at(f, p + f.row_step + b)};
  }
  return {read_colour(f, x, y), read_colour(f, x + 1, y), read_colour(f, x, y + 1), read_colour(f, x + 1, y + 1)};
}

// Between 32-bit frames: 4-bit fractions, one division by 256 per channel.
std::uint32_t mix16(const std::array<std::uint32_t, 4>& p, std::uint32_t fx, std::uint32_t fy) {
  // The four weights always add up to 256: fx 4 and fy 8 give 96, 32, 96 and 32.
  const std::uint32_t w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= ((channel(p[0], shift) * w00 + channel(p[1], shift) * w10 + channel(p[2], shift) * w01 +
             channel(p[3], shift) * w11) /
            256)
           << shift;
  return out;
}

// Other frames: 11-bit fractions, across then down.
std::uint32_t mix2048(const std::array<std::uint32_t, 4>& p, std::int32_t qx, std::int32_t qy) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const auto c = [&](int k) { return static_cast<std::int32_t>(channel(p[k], shift)); };
    const std::int32_t top = (c(0) * (2048 - qx) + c(1) * qx) / 2048;
    const std::int32_t bottom = (c(2) * (2048 - qx) + c(3) * qx) / 2048;
    // The shift rounds down where a division would round toward zero: top 10, bottom 5 and qy 1024
    // give 10 − 3 = 7.
    out |= static_cast<std::uint32_t>(top + (((bottom - top) * qy) >> 11)) << shift;
  }
  // The top byte is 0, so put_pixel stores the result as it is instead of blending it.
  return out;
}

// A 64-bit fixed-point coordinate that wraps like the 32-bit one it stands for when a
// hostile angle or size overflows it; the point then lies wherever it wraps to, and reads
// stay inside the source.
std::uint64_t wrapped(Wide v) { return static_cast<std::uint64_t>(v); }
std::int64_t as_signed(std::uint64_t v) { return static_cast<std::int64_t>(v); }

}  // namespace

void copyrot(const DrawContext& ctx, Frame& source, float sx, float sy, float sw, float sh, Frame& dest,
             std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, float angle) {
  frame_prepare(source);
  frame_prepare(dest);
  const OffsetRange cols = visible_offsets(dx, w, dest.width);
  const OffsetRange rows = visible_offsets(dy, h, dest.height);
  if (w > 0 && h > 0 && !cols.empty() && !rows.empty()) {
    const double s = static_cast<float>(std::sin(-static_cast<double>(angle)));
    const double c = static_cast<float>(std::cos(-static_cast<double>(angle)));
    // Steps are in 1/2048 of a source pixel: at angle 0 with equal sizes m is 0 and o is 2048, one
    // pixel a column.
    const Wide m = trunc_int(2048.0 * s * sw / w);
    const Wide o = trunc_int(2048.0 * c * sh / h);
    const Wide u0 = trunc_int((2048.0 * sx + 2048.0 * sw) * 0.5 - 2048.0 * sx);
    const Wide v0 = trunc_int((2048.0 * sy + 2048.0 * sh) * 0.5 - 2048.0 * sy);
    const Wide hx = 1024 * (Wide{w} - dx);
    const Wide hy = 1024 * (Wide{h} - dy);
    const bool both32 = source.bits_per_pixel == 32 && dest.bits_per_pixel == 32;
    const std::int32_t db = bytes_per_pixel(dest);
    for (std::int64_t i = rows.first; i < rows.end; ++i) {
      const Wide y = 2048 * Wide{i} - hy;
      // Adding cols.first steps accounts for the columns cut off at the left, so clipping does not
      // shift the picture.
      std::uint64_t u = wrapped(u0 - tdiv(m * y, Wide{2048}) - tdiv(o * hx, Wide{2048}) + Wide{cols.first} * o);
      std::uint64_t v = wrapped(v0 + tdiv(o * y, Wide{2048}) - tdiv(m * hx, Wide{2048}) + Wide{cols.first} * m);
      std::uint8_t* d = pixel_address(dest, dx + cols.first, dy + i);
      for (std::int64_t j = cols.first; j < cols.end; ++j, d += db, u += wrapped(o), v += wrapped(m)) {
        const std::int64_t su = as_signed(u), sv = as_signed(v);
        const std::array<std::uint32_t, 4> p = neighbours(source, su >> 11, sv >> 11);
        // An su of 5000 is column 2 with fraction 904 of 2048; mix16 gets the top four bits of
        // that fraction, 7.
        if (both32)
          store32(d, mix16(p, static_cast<std::uint32_t>((su >> 7) & 15), static_cast<std::uint32_t>((sv >> 7) & 15)));
        else
          put_pixel(dest, d, mix2048(p, static_cast<std::int32_t>(su & 2047), static_cast<std::int32_t>(sv & 2047)));
      }
    }
  }
  ctx.mark(dest, dx, dy);
  ctx.mark(dest, std::int64_t{dx} + w, std::int64_t{dy} + h);
}

}  // namespace kobu::gfx

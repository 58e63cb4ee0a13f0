#include "gfx/rotated_copies.h"

#include <algorithm>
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

Wide floor_quotient(Wide a, Wide b) {
  const Wide q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
Wide ceil_quotient(Wide a, Wide b) { return -floor_quotient(-a, b); }

// The steps t of 0..n − 1 at which start + t × step lies in 0..last, as [first, end).
struct Steps {
  Wide first, end;
};
Steps steps_within(Wide start, Wide step, Wide last, Wide n) {
  Steps r{0, n};
  if (last < 0) return {0, 0};
  if (step == 0) return (start >= 0 && start <= last) ? r : Steps{0, 0};
  if (step > 0) {
    r.first = ceil_quotient(-start, step);
    r.end = floor_quotient(last - start, step) + 1;
  } else {
    r.first = ceil_quotient(last - start, step);
    r.end = floor_quotient(start, -step) + 1;
  }
  r.first = std::max<Wide>(r.first, 0);
  r.end = std::min<Wide>(r.end, n);
  return r;
}

// The part [first, end) of a row of n points from (u, v), stepping (du, dv), whose four
// neighbours all lie inside the source: an unbroken run, since the points lie on a line
// (while no coordinate wraps, which is checked first). Empty where the source is too
// large for the row loop's 31-bit word indices.
Steps inner_run(const Frame& f, std::int64_t u, std::int64_t v, Wide du, Wide dv, std::int64_t n) {
  constexpr Wide kLimit = Wide{1} << 62;
  const auto magnitude = [](Wide x) { return x < 0 ? -x : x; };
  if (f.width >= (1 << 19) || f.height >= (1 << 19) || Wide{f.width} * f.height >= (Wide{1} << 30) ||
      magnitude(u) + magnitude(du) * n >= kLimit || magnitude(v) + magnitude(dv) * n >= kLimit)
    return {0, 0};
  const Steps x = steps_within(u, du, Wide{f.width - 1} * 2048 - 1, n);
  const Steps y = steps_within(v, dv, Wide{f.height - 1} * 2048 - 1, n);
  const Steps r{std::max(x.first, y.first), std::min(x.end, y.end)};
  return r.first < r.end ? r : Steps{0, 0};
}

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
      std::uint64_t u = wrapped(u0 - tdiv(m * y, Wide{2048}) - tdiv(o * hx, Wide{2048}) + Wide{cols.first} * o);
      std::uint64_t v = wrapped(v0 + tdiv(o * y, Wide{2048}) - tdiv(m * hx, Wide{2048}) + Wide{cols.first} * m);
      std::uint8_t* d = pixel_address(dest, dx + cols.first, dy + i);
      const auto point = [&](std::uint8_t* out, std::uint64_t pu, std::uint64_t pv) {
        const std::int64_t su = as_signed(pu), sv = as_signed(pv);
        const std::array<std::uint32_t, 4> p = neighbours(source, su >> 11, sv >> 11);
        if (both32)
          store32(out, mix16(p, static_cast<std::uint32_t>((su >> 7) & 15), static_cast<std::uint32_t>((sv >> 7) & 15)));
        else
          put_pixel(dest, out, mix2048(p, static_cast<std::int32_t>(su & 2047), static_cast<std::int32_t>(sv & 2047)));
      };
      // Between two 32-bit frames the points whose neighbours lie inside go through the row
      // loop, the rest (near and beyond the source's edges) point by point.
      const std::int64_t n = cols.end - cols.first;
      Steps inner{0, 0};
      if (both32 && &source != &dest) 
        inner = inner_run(source, as_signed(u), as_signed(v), as_signed(wrapped(o)), as_signed(wrapped(m)), n);
      for (std::int64_t j = 0; j < n; ++j, d += db, u += wrapped(o), v += wrapped(m)) {
        if (j == inner.first && inner.first < inner.end) {
          const auto count = static_cast<std::int64_t>(inner.end - inner.first);
          ctx.kernels->bilinear16(d, source.pixels, source.width, source.height - 1, static_cast<std::uint32_t>(u),
                                  static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(wrapped(o)),
                                  static_cast<std::uint32_t>(wrapped(m)), static_cast<std::size_t>(count));
          j += count - 1;
          d += db * (count - 1);
          u += wrapped(o) * static_cast<std::uint64_t>(count - 1);
          v += wrapped(m) * static_cast<std::uint64_t>(count - 1);
          continue;
        }
        point(d, u, v);
      }
    }
  }
  ctx.mark(dest, dx, dy);
  ctx.mark(dest, std::int64_t{dx} + w, std::int64_t{dy} + h);
}

}  // namespace kobu::gfx

#include "gfx/smooth_scaled_copies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "gfx/pixel_stores.h"
#include "gfx/plain_copies.h"
#include "gfx/row_reader.h"
#include "gfx/scaled_geometry.h"

namespace kobu::gfx {
namespace {

std::int32_t isqrt(const StartupTables& t, std::int64_t v) { return table_isqrt(t, v); }

std::int32_t channel_of(std::uint32_t v, int shift) { return static_cast<std::int32_t>(channel(v, shift)); }

// Linear interpolation with an 8-bit fraction, rounding toward minus infinity.
std::int32_t lerp8(std::int32_t a, std::int32_t b, std::int32_t f) { return a + (((b - a) * f) >> 8); }

// The mix of four neighbours with fractions fx, fy (0..255): colour channels through their
// squares, alpha linearly.
std::uint32_t gamma2_mix(const StartupTables& t, std::uint32_t p00, std::uint32_t p10, std::uint32_t p01,
                         std::uint32_t p11, std::int32_t fx, std::int32_t fy) {
  if (p00 == p10 && p00 == p01 && p00 == p11) return p00;
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::int32_t a = channel_of(p00, shift), b = channel_of(p10, shift);
    const std::int32_t c = channel_of(p01, shift), d = channel_of(p11, shift);
    const std::int32_t top = lerp8(a * a, b * b, fx);
    const std::int32_t bottom = lerp8(c * c, d * d, fx);
    out |= static_cast<std::uint32_t>(isqrt(t, lerp8(top, bottom, fy))) << shift;
  }
  const std::int32_t top = lerp8(channel_of(p00, 24), channel_of(p10, 24), fx);
  const std::int32_t bottom = lerp8(channel_of(p01, 24), channel_of(p11, 24), fx);
  return out | (static_cast<std::uint32_t>(lerp8(top, bottom, fy)) << 24);
}

// A point of one axis at offset j of a run scaled from s source pixels to n destination
// pixels: whole = ⌊j × s / n⌋ and the fraction ⌊256 × (j × s mod n) / n⌋, carried from one
// offset to the next without dividing.
class FractionStepper {
 public:
  FractionStepper(std::int64_t s, std::int64_t n, std::int64_t j) : n_(n) {
    whole_ = floor_div(j * s, n);
    remainder_ = j * s - whole_ * n;
    fraction_ = 256 * remainder_ / n;
    fraction_remainder_ = 256 * remainder_ - fraction_ * n;
    step_ = floor_div(s, n);
    step_remainder_ = s - step_ * n;
    fraction_step_ = 256 * step_remainder_ / n;
    fraction_step_remainder_ = 256 * step_remainder_ - fraction_step_ * n;
  }
  std::int64_t whole() const { return whole_; }
  std::int32_t fraction() const { return static_cast<std::int32_t>(fraction_); }
  void next() {
    whole_ += step_;
    remainder_ += step_remainder_;
    fraction_ += fraction_step_;
    fraction_remainder_ += fraction_step_remainder_;
    if (fraction_remainder_ >= n_) {
      ++fraction_;
      fraction_remainder_ -= n_;
    }
    if (remainder_ >= n_) {
      ++whole_;
      remainder_ -= n_;
      fraction_ -= 256;
    }
  }

 private:
  std::int64_t n_, whole_, remainder_, fraction_, fraction_remainder_, step_, step_remainder_, fraction_step_,
      fraction_step_remainder_;
};

// The nearest index of 0 .. n − 1 (−1 when n is 0, which reads as outside).
std::int64_t nearest(std::int64_t v, std::int64_t n) { return v >= n ? n - 1 : v < 0 ? 0 : v; }

// hzcopy, the width growing: the gamma-2 mix of the four source pixels around each point.
// A 32-bit destination extends the source's edge pixels outward; an 8-bit one reads 0
// outside and keeps the mix's low byte. (The source of a 32-bit destination is read by its
// colours, which are its words for a 32-bit source.)
void enlarge_by_pixel(const DrawContext& ctx, const Frame& source, Frame& dest, const ScaledRects& r,
                      const OffsetRange& cols, const OffsetRange& rows) {
  const bool wide = dest.bits_per_pixel == 32;
  const std::int32_t db = bytes_per_pixel(dest);
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const FractionStepper down(r.sh, r.dh, i);
    const std::int64_t y = r.sy + down.whole();
    const std::int32_t fy = down.fraction();
    const RowReader top(source, wide ? nearest(y, source.height) : y);
    const RowReader bottom(source, wide ? nearest(y + 1, source.height) : y + 1);
    std::uint8_t* d = pixel_address(dest, r.dx + cols.first, r.dy + i);
    FractionStepper across(r.sw, r.dw, cols.first);
    for (std::int64_t j = cols.first; j < cols.end; ++j, d += db, across.next()) {
      const std::int64_t x = r.sx + across.whole();
      if (wide) {
        const std::int64_t x0 = nearest(x, source.width), x1 = nearest(x + 1, source.width);
        store32(d, gamma2_mix(ctx.tables, top(x0), top(x1), bottom(x0), bottom(x1), across.fraction(), fy));
      } else {
        const std::uint32_t mix =
            gamma2_mix(ctx.tables, top(x), top(x + 1), bottom(x), bottom(x + 1), across.fraction(), fy);
        *d = static_cast<std::uint8_t>(mix);
      }
    }
  }
}

// The enlarging mix between two 32-bit frames of some size: each column's two source
// columns and fraction are found once for the call, each row's two source rows once, and
// the pixels are read straight from the rows (mixing squares in 32 bits, as the pixel by
// pixel walk does). The same steps, so the same values, as the
// pixel by pixel walk.
void enlarge_by_rows(const DrawContext& ctx, const Frame& source, Frame& dest, const ScaledRects& r,
                     const OffsetRange& cols, const OffsetRange& rows) {
  const auto n = static_cast<std::size_t>(cols.end - cols.first);
  std::vector<std::int32_t> x0(n), x1(n), fx(n);
  FractionStepper across(r.sw, r.dw, cols.first);
  for (std::size_t k = 0; k < n; ++k, across.next()) {
    const std::int64_t x = r.sx + across.whole();
    x0[k] = static_cast<std::int32_t>(nearest(x, source.width));
    x1[k] = static_cast<std::int32_t>(nearest(x + 1, source.width));
    fx[k] = across.fraction();
  }
  // The mix across is the same for every destination row that reads a source row: it is
  // found once for each source row read (planes of four channels, for the row above and
  // the row below), and each destination row mixes two of them down.
  const auto planes = 4 * n;
  std::vector<std::int32_t> above(planes), below(planes);
  std::int64_t above_row = -1, below_row = -1;
  const auto across_row = [&](std::vector<std::int32_t>& out, std::int64_t y) {
    ctx.kernels->square_lerps(out.data(), pixel_address(source, 0, y), source.width, x0.data(), x1.data(), fx.data(),
                              n);
  };
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const FractionStepper down(r.sh, r.dh, i);
    const std::int64_t y = r.sy + down.whole();
    const std::int32_t fy = down.fraction();
    const std::int64_t top = nearest(y, source.height), bottom = nearest(y + 1, source.height);
    if (top != above_row) {
      if (top == below_row) {
        std::swap(above, below);
        std::swap(above_row, below_row);
      } else {
        across_row(above, top);
        above_row = top;
      }
    }
    if (bottom != below_row) {
      if (bottom == above_row) {
        below = above;
      } else {
        across_row(below, bottom);
      }
      below_row = bottom;
    }
    ctx.kernels->root_lerps(pixel_address(dest, r.dx + cols.first, r.dy + i), above.data(), below.data(), fy, n);
  }
}

void enlarge(const DrawContext& ctx, const Frame& source, Frame& dest, const ScaledRects& r,
             const OffsetRange& cols, const OffsetRange& rows) {
  if (dest.bits_per_pixel == 32 && source.bits_per_pixel == 32 && &source != &dest && source.width > 0 &&
      source.height > 0)
    enlarge_by_rows(ctx, source, dest, r, cols, rows);
  else
    enlarge_by_pixel(ctx, source, dest, r, cols, rows);
}

// The source pixels q (relative to the rectangle's start) that overlap destination pixel
// j when a source pixel spans `dn` units and a destination pixel `sn` units, cut to the
// pixels inside the source.
OffsetRange covered(std::int64_t j, std::int64_t sn, std::int64_t dn, std::int64_t inside_first,
                    std::int64_t inside_end) {
  const std::int64_t first = j * sn / dn;
  const std::int64_t end = ((j + 1) * sn + dn - 1) / dn;
  return {std::max(first, inside_first), std::min(end, inside_end)};
}

// Units of [q × dn, (q + 1) × dn) inside [j × sn, (j + 1) × sn).
std::int64_t overlap(std::int64_t q, std::int64_t dn, std::int64_t j, std::int64_t sn) {
  return std::min((q + 1) * dn, (j + 1) * sn) - std::max(q * dn, j * sn);
}

// A reduced pixel from its weighted sums (blue, green and red of squares, alpha plain) over
// `sh` rows, each divided by divide(sum) (the sum over sh): the channels' roots, or blue
// alone into an 8-bit frame.
template <typename Divide>
void store_average(const StartupTables& tables, const Frame& dest, std::uint8_t* d,
                   const std::array<std::int64_t, 4>& sums, Divide divide) {
  const auto blue = static_cast<std::uint32_t>(isqrt(tables, divide(sums[0])));
  if (dest.bits_per_pixel == 8) {
    *d = static_cast<std::uint8_t>(blue);
    return;
  }
  const auto green = static_cast<std::uint32_t>(isqrt(tables, divide(sums[1])));
  const auto red = static_cast<std::uint32_t>(isqrt(tables, divide(sums[2])));
  const auto alpha = static_cast<std::uint32_t>(std::min<std::int64_t>(divide(sums[3]), 255));
  store32(d, (alpha << 24) | rgb(red, green, blue));
}

// hzcopy, the width shrinking or staying: each destination pixel the area average of the
// source pixels it covers, colour channels through their squares. Here sw ≥ dw > 0; a
// mirrored height takes the source rows from sy upward, and a zero source height covers
// no pixels, which leaves the destination as it is.
void reduce_by_pixel(const DrawContext& ctx, const Frame& source, Frame& dest, const ScaledRects& r,
                     const OffsetRange& cols, const OffsetRange& rows) {
  const std::int64_t sh = r.sh < 0 ? -r.sh : r.sh;
  if (sh == 0) return;
  const std::int32_t db = bytes_per_pixel(dest);
  const std::int64_t col_first = -r.sx, col_end = source.width - r.sx;
  const std::int64_t row_first = r.sh < 0 ? r.sy - source.height + 1 : -r.sy;
  const std::int64_t row_end = r.sh < 0 ? r.sy + 1 : source.height - r.sy;
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const OffsetRange source_rows = covered(i, sh, r.dh, row_first, row_end);
    std::uint8_t* d = pixel_address(dest, r.dx + cols.first, r.dy + i);
    for (std::int64_t j = cols.first; j < cols.end; ++j, d += db) {
      const OffsetRange source_cols = covered(j, r.sw, r.dw, col_first, col_end);
      std::array<std::int64_t, 4> sums{};  // blue, green, red, alpha
      for (std::int64_t q = source_rows.first; q < source_rows.end; ++q) {
        const RowReader line(source, r.sh < 0 ? r.sy - q : r.sy + q);
        const std::int64_t weight = overlap(q, r.dh, i, sh) * 65536 / r.sw;
        std::array<std::int64_t, 4> row{};
        for (std::int64_t p = source_cols.first; p < source_cols.end; ++p) {
          const std::int64_t ox = overlap(p, r.dw, j, r.sw);
          const std::uint32_t c = line(r.sx + p);
          for (int k = 0; k < 3; ++k) {
            const std::int64_t v = channel(c, 8 * k);
            row[k] += ox * v * v;
          }
          row[3] += ox * alpha_of(c);
        }
        for (int k = 0; k < 4; ++k) sums[k] += static_cast<std::int64_t>(Wide{weight} * row[k] / 65536);
      }
      store_average(ctx.tables, dest, d, sums, [sh](std::int64_t v) { return v / sh; });
    }
  }
}

// The reducing average of a 32-bit source: each column's source pixels and their shares
// are found once for the call, as `taps` taps a column (a column with fewer has taps of
// share 0 at its first pixel); each source row under a destination row is summed once for
// every column by the row loops, then weighted and added up. Every term is the same integer
// as in the pixel by pixel walk, only added up in another order: with sw ≤ 65536 a
// column's shares add up to at most 65536, so a row sum is below 2^32, and with dh below
// 65536 a row's weight is below 2^32, so weight × sum fits 64 bits.
void reduce_by_rows(const DrawContext& ctx, const Frame& source, Frame& dest, const ScaledRects& r,
                    const OffsetRange& cols, const OffsetRange& rows) {
  const std::int64_t sh = r.sh < 0 ? -r.sh : r.sh;
  if (sh == 0) return;
  const std::int32_t db = bytes_per_pixel(dest);
  const std::int64_t col_first = -r.sx, col_end = source.width - r.sx;
  const std::int64_t row_first = r.sh < 0 ? r.sy - source.height + 1 : -r.sy;
  const std::int64_t row_end = r.sh < 0 ? r.sy + 1 : source.height - r.sy;
  const auto n = static_cast<std::size_t>(cols.end - cols.first);
  std::size_t taps = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const OffsetRange c = covered(cols.first + static_cast<std::int64_t>(k), r.sw, r.dw, col_first, col_end);
    taps = std::max<std::size_t>(taps, static_cast<std::size_t>(std::max<std::int64_t>(c.end - c.first, 0)));
  }
  // Tap t of column k at t × n + k.
  std::vector<std::int32_t> tap_column(taps * n);
  std::vector<std::uint32_t> tap_share(taps * n);
  for (std::size_t k = 0; k < n; ++k) {
    const auto j = cols.first + static_cast<std::int64_t>(k);
    const OffsetRange c = covered(j, r.sw, r.dw, col_first, col_end);
    for (std::size_t t = 0; t < taps; ++t) {
      const std::int64_t p = c.first + static_cast<std::int64_t>(t);
      const bool real = p < c.end;
      tap_column[t * n + k] = static_cast<std::int32_t>(real ? r.sx + p : c.first < c.end ? r.sx + c.first : 0);
      tap_share[t * n + k] = real ? static_cast<std::uint32_t>(overlap(p, r.dw, j, r.sw)) : 0;
    }
  }
  // Channel c of column k at c × n + k.
  std::vector<std::uint64_t> sums(4 * n);
  // The row sums of one source row for every column; a source row under two destination
  // rows (the last of one, the first of the next) is summed once.
  std::vector<std::uint32_t> line_sums(4 * n);
  std::int64_t summed_row = std::numeric_limits<std::int64_t>::min();
  // Every sum is at least 0, so its division by sh is a multiplication.
  const ExactDivider divide_by_height(static_cast<std::uint64_t>(sh));
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const OffsetRange source_rows = covered(i, sh, r.dh, row_first, row_end);
    std::fill(sums.begin(), sums.end(), 0);
    for (std::int64_t q = source_rows.first; q < source_rows.end; ++q) {
      const std::uint8_t* line = pixel_address(source, 0, r.sh < 0 ? r.sy - q : r.sy + q);
      const std::int64_t weight = overlap(q, r.dh, i, sh) * 65536 / r.sw;
      if (q != summed_row) {
        summed_row = q;
        ctx.kernels->tap_sums(line_sums.data(), line, tap_column.data(), tap_share.data(), taps, n);
      }
      ctx.kernels->weighted_add(sums.data(), line_sums.data(), static_cast<std::uint32_t>(weight), 4 * n);
    }
    std::uint8_t* d = pixel_address(dest, r.dx + cols.first, r.dy + i);
    // Every sum is at most sh × 65025, below 2^52.
    if (dest.bits_per_pixel == 32 && sh < (std::int64_t{1} << 31)) {
      ctx.kernels->average_store(d, sums.data(), n, static_cast<std::uint32_t>(sh));
      continue;
    }
    for (std::size_t k = 0; k < n; ++k, d += db) {
      const std::array<std::int64_t, 4> pixel{static_cast<std::int64_t>(sums[k]), static_cast<std::int64_t>(sums[n + k]),
                                              static_cast<std::int64_t>(sums[2 * n + k]),
                                              static_cast<std::int64_t>(sums[3 * n + k])};
      store_average(ctx.tables, dest, d, pixel, [&](std::int64_t v) {
        return static_cast<std::int64_t>(divide_by_height(static_cast<std::uint64_t>(v)));
      });
    }
  }
}

void reduce(const DrawContext& ctx, const Frame& source, Frame& dest, const ScaledRects& r,
            const OffsetRange& cols, const OffsetRange& rows) {
  // The row loops' 32- and 64-bit bounds need sw ≤ 65536 and dh below 65536; a copy within
  // one frame reads pixels the walk has already written, so it keeps the walk's order.
  if (source.bits_per_pixel == 32 && &source != &dest && source.width > 0 && r.sw <= 65536 && r.dh < 65536)
    reduce_by_rows(ctx, source, dest, r, cols, rows);
  else
    reduce_by_pixel(ctx, source, dest, r, cols, rows);
}

using Walk = void (*)(const DrawContext&, const Frame&, Frame&, const ScaledRects&, const OffsetRange&,
                      const OffsetRange&);

// A negative size is turned into a mirrored read as in `zcopy`. The enlarging mix then
// takes the floor of the (negative) source position with a fraction of 0..255, which is a
// mirrored bilinear copy; the reducing average reads a mirrored height from sy upward.
void scaled_copy(const DrawContext& ctx, Frame& source, Frame& dest, const ScaledRects& asked, Walk enlarging,
                 Walk reducing) {
  frame_prepare(source);
  frame_prepare(dest);
  const ScaledRects r = mirror_negative_sizes(asked);
  const OffsetRange cols = visible_offsets(r.dx, r.dw, dest.width);
  const OffsetRange rows = visible_offsets(r.dy, r.dh, dest.height);
  if (!cols.empty() && !rows.empty() && drawable(dest))
    (r.sw < r.dw ? enlarging : reducing)(ctx, source, dest, r, cols, rows);
  ctx.mark(dest, r.dx, r.dy);
  ctx.mark(dest, r.dx + r.dw, r.dy + r.dh);
}

}  // namespace

void hzcopy_by_pixel(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                     std::int32_t sh, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw,
                     std::int32_t dh) {
  scaled_copy(ctx, source, dest, {sx, sy, sw, sh, dx, dy, dw, dh}, enlarge_by_pixel, reduce_by_pixel);
}

void hzcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
            std::int32_t sh, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw, std::int32_t dh) {
  scaled_copy(ctx, source, dest, {sx, sy, sw, sh, dx, dy, dw, dh}, enlarge, reduce);
}

namespace {

using MixTable = std::array<std::int32_t, 256>;

// The weight tables of hqcopy: the gamma curve scaled by each neighbour's share (absent
// when the share is 0), and the way back from the mixed value.
struct SubpixelTables {
  MixTable t00{}, t10{}, t01{}, t11{}, out{};
  bool has10, has01, has11;

  SubpixelTables(float fx, float fy, float gamma) : has10(fx > 0), has01(fy > 0), has11(fx > 0 && fy > 0) {
    const double inverse = gamma != 0 ? 1.0 / static_cast<double>(gamma) : std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 256; ++i) {
      const double unit = static_cast<double>(i) / 255.0;
      // Both curves take the power in single precision, so that gamma 1 gives i exactly.
      const float l = 255.0f * static_cast<float>(std::pow(unit, static_cast<double>(gamma)));
      t00[i] = trunc_int(l * (1 - fx) * (1 - fy));
      if (has10) t10[i] = trunc_int((1 - fy) * fx * l);
      if (has01) t01[i] = trunc_int(fy * l * (1 - fx));
      if (has11) t11[i] = trunc_int(fy * fx * l);
      // A gamma of 0 or below has no meaningful way back; the channel stays a byte.
      const float back = 255.0f * static_cast<float>(std::pow(unit, inverse));
      out[i] = std::clamp(trunc_int(back), 0, 255);
    }
  }
};

// One pixel of hqcopy from its four neighbours (an absent one is 0), channel by channel.
std::uint32_t table_mix(const SubpixelTables& t, std::uint32_t p00, std::uint32_t p10, std::uint32_t p01,
                        std::uint32_t p11) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // In 64 bits: a gamma below 0 makes the entries of 0 the largest integer.
    const std::int64_t sum = std::int64_t{t.t00[channel(p00, shift)]} + t.t10[channel(p10, shift)] +
                             t.t01[channel(p01, shift)] + t.t11[channel(p11, shift)];
    out |= static_cast<std::uint32_t>(t.out[static_cast<std::size_t>(std::clamp<std::int64_t>(sum, 0, 255))])
           << shift;
  }
  return out;
}

}  // namespace

void hqcopy(const DrawContext& ctx, Frame& source, float sx, float sy, Frame& dest, std::int32_t dx, std::int32_t dy,
            std::int32_t w, std::int32_t h, float gamma) {
  const float fsx = std::floor(sx), fsy = std::floor(sy);
  const float fx = sx - fsx, fy = sy - fsy;
  if (fx == 0 && fy == 0) return copy(ctx, source, trunc_int(fsx), trunc_int(fsy), dest, dx, dy, w, h);
  frame_prepare(source);
  frame_prepare(dest);

  std::int64_t gx = trunc_int(fsx), gy = trunc_int(fsy), x = dx, y = dy, cw = w, ch = h;
  if (x < 0) { gx -= x; cw += x; x = 0; }
  if (y < 0) { gy -= y; ch += y; y = 0; }
  if (gx < 0) { x -= gx; cw += gx; gx = 0; }
  if (x + cw > dest.width) cw = dest.width - x;
  if (cw + ceil_int(sx) > source.width) cw = source.width - ceil_int(sx);
  std::int64_t first_row = y;
  if (gy < 0) {
    first_row = y - gy;
    ch += gy;
    gy = 0;
  }
  // Cut where the rows actually start, so that a source moved down never draws below the
  // destination.
  if (first_row + ch > dest.height) ch = dest.height - first_row;
  if (ch + ceil_int(sy) > source.height) ch = source.height - ceil_int(sy);

  if (cw > 0 && ch > 0 && dest.bits_per_pixel == 32) {
    const SubpixelTables t(fx, fy, gamma);
    // Neighbours beyond the source (the cuts above use the source corner, not the moved
    // one) read as 0.
    // The columns whose four neighbours lie inside the source's width, for the rows whose
    // two lines both do: read in place, with the source's geometry in locals (a store
    // through a byte pointer may alias the frames' fields) and a sum of all four tables
    // (an absent neighbour's table is all 0).
    const std::int64_t inside_end = std::clamp<std::int64_t>(source.width - 1 - gx, 0, cw);
    const bool wide_source = source.bits_per_pixel == 32;
    for (std::int64_t i = 0; i < ch; ++i) {
      const RowReader top(source, gy + i), bottom(source, gy + i + 1);
      std::uint8_t* d = pixel_address(dest, x, first_row + i);
      std::int64_t j = 0;
      const std::uint8_t* top_line = pixel_address(source, gx, gy + i);
      const std::uint8_t* bottom_line = pixel_address(source, gx, gy + i + 1);
      if (wide_source && top_line && bottom_line) {
        for (; j < inside_end; ++j, d += 4) {
          const std::uint32_t p00 = load32(top_line + 4 * j), p10 = load32(top_line + 4 * j + 4);
          const std::uint32_t p01 = load32(bottom_line + 4 * j), p11 = load32(bottom_line + 4 * j + 4);
          store32(d, table_mix(t, p00, p10, p01, p11));
        }
      }
      for (; j < cw; ++j, d += 4) {
        const std::int64_t c = gx + j;
        const std::uint32_t p00 = top(c);
        const std::uint32_t p10 = t.has10 ? top(c + 1) : 0;
        const std::uint32_t p01 = t.has01 ? bottom(c) : 0;
        const std::uint32_t p11 = t.has11 ? bottom(c + 1) : 0;
        store32(d, table_mix(t, p00, p10, p01, p11));
      }
    }
  }
  ctx.mark(dest, x, first_row);
  ctx.mark(dest, x + cw, first_row + ch);
}

}  // namespace kobu::gfx

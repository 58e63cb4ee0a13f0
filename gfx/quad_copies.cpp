#include "gfx/quad_copies.h"

#include <algorithm>
#include <limits>

#include "gfx/pixel_stores.h"
#include "gfx/row_reader.h"
#include "gfx/transform_arithmetic.h"

namespace kobu::gfx {
namespace {

// Source coordinates can pass 64 bits only for hostile corners; such points lie outside
// the source either way.
std::int64_t narrow(Wide v) {
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min(), hi = std::numeric_limits<std::int64_t>::max();
  return v < lo ? lo : v > hi ? hi : static_cast<std::int64_t>(v);
}

void put(const Frame& source, Frame& dest, std::uint8_t* d, Wide x, Wide y) {
  plain_store(dest, d, read_colour(source, narrow(x), narrow(y)));
}

struct SourceRect {
  std::int64_t sl, st, sr, sb;
};

// Top and bottom edges level. Rows ra .. rb (or rb .. ra, upside down) interpolate the
// left and right edges; a level quadrilateral of one row (rb = ra) takes its top edge and
// source row st, and a row of one column (K = J) takes source column sl.
void horizontal_edges(const Frame& source, Frame& dest, const SourceRect& s, float x1, float y1, float x2,
                      float x3, float y3, float x4) {
  std::int64_t ra, rb, top, bottom;
  if (y3 > y1) {
    ra = ceil_int(y1);
    rb = floor_int(y3);
    top = ra;
    bottom = rb;
  } else {
    ra = floor_int(y1);
    rb = ceil_int(y3);
    top = rb;
    bottom = ra;
  }
  top = std::max<std::int64_t>(top, 0);
  bottom = std::min<std::int64_t>(bottom, dest.height - 1);
  const std::int64_t n = rb - ra;
  const std::int32_t db = bytes_per_pixel(dest);
  for (std::int64_t row = top; row <= bottom; ++row) {
    const std::int64_t e = row - ra;
    const auto fe = static_cast<float>(e), fn = static_cast<float>(n);
    const std::int64_t j = ceil_int(n != 0 ? x1 + (x3 - x1) * fe / fn : x1);
    const std::int64_t k = floor_int(n != 0 ? x2 + (x4 - x2) * fe / fn : x2);
    if (k < j) continue;
    const std::int64_t first = std::max<std::int64_t>(j, 0), last = std::min<std::int64_t>(k, dest.width - 1);
    if (first > last) continue;
    const RowReader line(source, narrow(s.st + (n != 0 ? tdiv(Wide{e} * (s.sb - s.st), Wide{n}) : 0)));
    const std::int64_t span = k - j;
    const Wide step = span != 0 ? tdiv(Wide{s.sr - s.sl} * 65536, Wide{span}) : 0;
    Wide m = span != 0 ? tdiv(Wide{first - j} * (s.sr - s.sl), Wide{span}) * 65536 : 0;
    std::uint8_t* d = pixel_address(dest, first, row);
    for (std::int64_t x = first; x <= last; ++x, d += db, m += step)
      plain_store(dest, d, line(narrow(s.sl + m / 65536)));
  }
}

using UWide = unsigned __int128;

// Left and right edges upright. The source column is linear in x; the source row follows
// a quadratic in x from the flat edge, stepped by forward differences in wrapping 128-bit
// arithmetic (only hostile corners reach beyond it). A zero width (Q = 0) takes source
// column sl and the flat edge's row; a left or right edge whose fixed-point ends coincide
// takes row offset 0 there.
void vertical_edges(const Frame& source, Frame& dest, const SourceRect& s, float x1, float y1, float x2, float y2,
                    float x3, float y3, float x4, float y4) {
  const bool flat_left = y1 < y2;
  const std::int64_t k = ceil_int(x1), j = floor_int(x2), q = j - k;
  const std::int64_t first_row = std::max<std::int64_t>(0, std::min(ceil_int(y1), ceil_int(y2)));
  const std::int64_t last_row = std::min<std::int64_t>(std::max(floor_int(y3), floor_int(y4)), dest.height - 1);
  const std::int32_t t1 = trunc_int(y1), t2 = trunc_int(y2), t3 = trunc_int(y3), t4 = trunc_int(y4);
  const std::int64_t scale = q != 0 ? floor_div(65536, q) : 0;
  const Wide ty1 = trunc_int(65536.0 * y1), ty3 = trunc_int(65536.0 * y3);
  const Wide ty2 = ty1 + Wide{q} * trunc_int((y2 - y1) * static_cast<float>(scale));
  const Wide ty4 = ty3 + Wide{q} * trunc_int((y4 - y3) * static_cast<float>(scale));
  const Wide height = s.sb - s.st, width = s.sr - s.sl;
  const auto crossing = [](float xa, float ya, float xb, float yb, std::int64_t i) -> std::int64_t {
    if (yb == ya) return trunc_int(xa);
    return trunc_int(xa + (static_cast<float>(i) - ya) * (xb - xa) / (yb - ya));
  };
  const std::int32_t db = bytes_per_pixel(dest);
  for (std::int64_t i = first_row; i <= last_row; ++i) {
    std::int64_t start = k, end = j;
    if (i < t1) start = crossing(x1, y1, x2, y2, i);
    else if (i < t2) end = crossing(x1, y1, x2, y2, i);
    if (i > t3) start = crossing(x3, y3, x4, y4, i);
    else if (i > t4) end = crossing(x3, y3, x4, y4, i);
    start = std::max<std::int64_t>(start, 0);
    end = std::min<std::int64_t>(end, dest.width - 1);
    if (start > end) continue;
    const Wide at = Wide{65536} * i;
    const Wide left = ty3 != ty1 ? tdiv((at - ty1) * height, ty3 - ty1) : 0;
    const Wide right = ty4 != ty2 ? tdiv((at - ty2) * height, ty4 - ty2) : 0;
    const UWide c = static_cast<UWide>(q != 0 ? tdiv((right - left) * 65536, Wide{q} * q) : 0);
    const Wide offset = start - (flat_left ? k : j);
    UWide f, d;
    if (flat_left) {
      f = static_cast<UWide>(65536 * left) + c * static_cast<UWide>(offset * offset);
    } else {
      f = static_cast<UWide>(65536 * right) - c * static_cast<UWide>(offset * offset);
    }
    d = 2 * c * static_cast<UWide>(offset);
    std::uint8_t* p = pixel_address(dest, start, i);
    for (std::int64_t x = start; x <= end; ++x, p += db) {
      const Wide column = s.sl + Wide{x - k} * width * scale / 65536;
      put(source, dest, p, column, s.st + static_cast<Wide>(f) / 65536);
      if (flat_left) f += d;
      else f -= d;
      d += 2 * c;
    }
  }
}

}  // namespace

void copytrape(const DrawContext& ctx, Frame& source, std::int32_t sl, std::int32_t st, std::int32_t sr,
               std::int32_t sb, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
               float y4) {
  frame_prepare(source);
  frame_prepare(dest);
  const SourceRect s{sl, st, sr, sb};
  if (y1 == y2 && y3 == y4) {
    if (drawable(dest)) horizontal_edges(source, dest, s, x1, y1, x2, x3, y3, x4);
  } else if (x1 == x3 && x2 == x4) {
    if (drawable(dest)) vertical_edges(source, dest, s, x1, y1, x2, y2, x3, y3, x4, y4);
  } else {
    return;
  }
  const float corners[4][2] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  for (const auto& c : corners) ctx.mark(dest, trunc_int(c[0]), trunc_int(c[1]));
}

}  // namespace kobu::gfx

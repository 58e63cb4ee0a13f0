#include "gfx/effect_copies.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "gfx/clipping.h"
#include "gfx/pixel_drawing.h"
#include "gfx/pixel_stores.h"
#include "gfx/plain_copies.h"

namespace kobu::gfx {
namespace {

// The second corner is exclusive. Callers may pass a rectangle that is empty or partly outside the
// frame, since nothing is clipped here.
void mark_rect(const DrawContext& ctx, Frame& dest, std::int64_t x, std::int64_t y, std::int64_t w,
               std::int64_t h) {
  ctx.mark(dest, x, y);
  ctx.mark(dest, x + w, y + h);
}

// Integer division truncating toward zero, the rounding of every block rule.
std::int64_t tdiv(std::int64_t a, std::int64_t b) { return a / b; }

// The stored value at (x, y) as `point` gives it, for 64-bit coordinates: −1 outside.
std::uint32_t stored_value(const Frame& frame, std::int64_t x, std::int64_t y) {
  // Depths other than 8 and 32 bits also give 0xFFFFFFFF, so callers that split the value into
  // channels see 255 in each.
  const std::uint8_t* p = pixel_address(frame, x, y);
  if (!p) return 0xFFFFFFFF;
  if (frame.bits_per_pixel == 32) return load32(p);
  if (frame.bits_per_pixel == 8) return *p;
  return 0xFFFFFFFF;
}

bool fits32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// `full` of a block at a 64-bit position. A block whose corner lies beyond 32 bits lies
// wholly outside every frame (frames are narrower than 2^31), so it is neither drawn nor
// marked.
void fill_block(const DrawContext& ctx, Frame& dest, std::int64_t x, std::int64_t y, std::int64_t w,
                std::int64_t h, std::uint32_t colour) {
  // The narrowing casts below rely on this test for the position. The sizes need none: a block is
  // never longer than the mosaic size, itself a 32-bit argument.
  if (!fits32(x) || !fits32(y)) return;
  full(ctx, dest, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(w),
       static_cast<std::int32_t>(h), colour);
}

// A row of blocks (the same rows for each) filled with their colours, each as `full` of the
// block stores and marks it, in the same order: into a 32-bit frame the blocks' colours are
// laid into one line and every row of the blocks takes its runs of the line at once.
void fill_block_row(const DrawContext& ctx, Frame& dest, std::int64_t dx, std::int64_t y, std::int64_t length,
                    const std::vector<std::int64_t>& starts, const std::vector<std::int64_t>& lengths,
                    const std::vector<std::uint32_t>& colours, std::vector<std::uint32_t>& line) {
  if (dest.bits_per_pixel != 32) {
    for (std::size_t b = 0; b < starts.size(); ++b) fill_block(ctx, dest, dx + starts[b], y, lengths[b], length, colours[b]);
    return;
  }
  frame_prepare(dest);
  line.resize(static_cast<std::size_t>(dest.width));
  struct Run {
    std::int64_t first, end;
  };
  std::vector<Run> runs;
  Rect rows{};
  for (std::size_t b = 0; b < starts.size(); ++b) {
    const std::int64_t x = dx + starts[b];
    if (!fits32(x) || !fits32(y)) continue;
    const Rect r = clip_one(dest, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                            static_cast<std::int32_t>(lengths[b]), static_cast<std::int32_t>(length));
    if (!r.empty()) {
      std::fill(line.begin() + r.x, line.begin() + r.x + r.w, colours[b]);
      if (!runs.empty() && r.x <= runs.back().end && r.x + r.w >= runs.back().first)
        runs.back() = {std::min(runs.back().first, r.x), std::max(runs.back().end, r.x + r.w)};
      else
        runs.push_back({r.x, r.x + r.w});
      rows = r;
    }
    ctx.mark(dest, r.x, r.y);
    ctx.mark(dest, r.x + r.w, r.y + r.h);
  }
  for (std::int64_t row = rows.y; row < rows.y + rows.h; ++row)
    for (const Run& run : runs)
      std::memcpy(pixel_address(dest, run.first, row), line.data() + run.first,
                  static_cast<std::size_t>(run.end - run.first) * 4);
}

// One block of the centred layout along one axis: its start and length in the rectangle.
struct Span {
  std::int64_t start, length;
};

// The blocks laid out symmetrically about the middle of a length n: block k = −count ..
// count − 1 starts at k × size + n / 2; the first is cut at 0 and the last at n. Empty
// blocks are left out, and so are blocks wholly outside the offsets first .. end − 1: a
// huge rectangle then costs only the blocks that can touch a frame.
std::vector<Span> centred_blocks(std::int64_t n, std::int64_t size, std::int64_t first, std::int64_t end) {
  std::vector<Span> out;
  if (n <= 0 || first >= end) return out;
  // With n = 10 and size = 4, count is (5 + 3) / 4 = 2 and middle is 5, so the raw starts are −3,
  // 1, 5 and 9. After cutting, the spans are (0, 1), (1, 4), (5, 4) and (9, 1), which cover the
  // length without gaps.
  const std::int64_t count = tdiv(tdiv(n + 1, 2) + size - 1, size);
  const std::int64_t middle = tdiv(n, 2);
  // Plain division rounds toward zero and would lose the leftmost block: in the example above,
  // first = 0 gives −5 / 4 = −1, while the block holding offset 0 is k = −2.
  const auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && (a < 0)); };
  const std::int64_t k_first = std::max(-count, floor_div(first - middle, size));
  const std::int64_t k_end = std::min(count, floor_div(end - 1 - middle, size) + 1);
  for (std::int64_t k = k_first; k < k_end; ++k) {
    std::int64_t start = k * size + middle;
    std::int64_t length = size;
    if (start < 0) {
      // The start is moved to 0, so the length has to become the block's original end, which is
      // the start of block k + 1.
      length = (k + 1) * size + middle;
      start = 0;
    }
    if (start + length > n) length = n - start;
    if (length > 0) out.push_back({start, length});
  }
  return out;
}

// The offsets j of 0..n − 1 whose point d + j lies inside 0..limit − 1: where only such
// points are written (or read), the others need not be visited.
struct Range {
  // The end is exclusive, and first may exceed it when nothing is visible, so a caller must
  // compare the two before using their difference as a count.
  std::int64_t first, end;
};
// For d = −3, n = 10 and limit = 5 the result is 3 .. 7, stored as first = 3 and end = 8.
Range visible(std::int64_t d, std::int64_t n, std::int64_t limit) {
  return {std::max<std::int64_t>(0, -d), std::min(n, limit - d)};
}

// The colour of column x of a 32-bit row (null outside the frame): 0 outside, as the
// colour read gives.
std::uint32_t colour_in_row(const Frame& frame, const std::uint8_t* row, std::int64_t x) {
  return row && x >= 0 && x < frame.width ? load32(row + 4 * x) : 0;
}

// Between two 32-bit frames each row's colours are gathered first and stored by the
// row loop of the point store: the same values, since nothing read is written.
bool by_rows(const Frame& source, const Frame& dest) {
  return &source != &dest && source.bits_per_pixel == 32 && dest.bits_per_pixel == 32;
}

void mosaic_flip(const DrawContext& ctx, const Frame& source, std::int64_t sx, std::int64_t sy, Frame& dest,
                 std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h, std::int64_t size) {
  w = std::min({w, dest.width - dx, source.width - sx});
  h = std::min({h, dest.height - dy, source.height - sy});
  const std::int64_t c0 = std::max({std::int64_t{0}, -dx, -sx});
  const std::int64_t r0 = std::max({std::int64_t{0}, -dy, -sy});
  if (by_rows(source, dest) && c0 < w) {
    const auto n = static_cast<std::size_t>(w - c0);
    std::vector<std::int64_t> xs(n);
    for (std::size_t k = 0; k < n; ++k) {
      const std::int64_t j = c0 + static_cast<std::int64_t>(k);
      xs[k] = sx + size * (tdiv(j, size) + 1) - j % size;
    }
    std::vector<std::uint32_t> colours(n);
    // A row of the source is gathered by the row loop, the columns outside the source
    // (read as 0) through column 0 and then set to 0.
    std::vector<std::int32_t> columns(n);
    std::vector<std::size_t> outside;
    for (std::size_t k = 0; k < n; ++k) {
      const bool inside = xs[k] >= 0 && xs[k] < source.width;
      columns[k] = inside ? static_cast<std::int32_t>(xs[k]) : 0;
      if (!inside) outside.push_back(k);
    }
    for (std::int64_t i = r0; i < h; ++i) {
      const std::uint8_t* row = pixel_address(source, 0, sy + size * (tdiv(i, size) + 1) - i % size);
      if (row && source.width > 0) {
        ctx.kernels->column_gather(reinterpret_cast<std::uint8_t*>(colours.data()), row, columns.data(), n);
        for (const std::size_t k : outside) colours[k] = 0;
      } else {
        for (std::size_t k = 0; k < n; ++k) colours[k] = colour_in_row(source, row, xs[k]);
      }
      ctx.kernels->put_pixels(pixel_address(dest, dx + c0, dy + i), reinterpret_cast<const std::uint8_t*>(colours.data()),
                              n);
    }
    mark_rect(ctx, dest, dx, dy, w, h);
    return;
  }
  for (std::int64_t i = r0; i < h; ++i) {
    const std::int64_t y = sy + size * (tdiv(i, size) + 1) - i % size;
    for (std::int64_t j = c0; j < w; ++j) {
      const std::int64_t x = sx + size * (tdiv(j, size) + 1) - j % size;
      if (std::uint8_t* p = pixel_address(dest, dx + j, dy + i)) put_pixel(dest, p, read_colour(source, x, y));
    }
  }
  mark_rect(ctx, dest, dx, dy, w, h);
}

void mosaic_centre(const DrawContext& ctx, const Frame& source, std::int64_t sx, std::int64_t sy, Frame& dest,
                   std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h, std::int64_t size) {
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  w = std::min(w, source.width - sx);
  h = std::min(h, source.height - sy);
  const Range cols = visible(dx, w, dest.width);
  const Range rows = visible(dy, h, dest.height);
  const std::vector<Span> columns = centred_blocks(w, size, cols.first, cols.end);
  // Into another frame a row of blocks at a time (each block reads only its own middle).
  const bool by_block_rows = &source != &dest;
  std::vector<std::int64_t> starts, lengths;
  for (const Span& c : columns) {
    starts.push_back(c.start);
    lengths.push_back(c.length);
  }
  std::vector<std::uint32_t> colours(columns.size()), line;
  for (const Span& r : centred_blocks(h, size, rows.first, rows.end)) {
    for (std::size_t b = 0; b < columns.size(); ++b) {
      const Span& c = columns[b];
      const std::uint32_t colour =
          stored_value(source, sx + c.start + tdiv(c.length, 2), sy + r.start + tdiv(r.length, 2));
      if (by_block_rows)
        colours[b] = colour;
      else
        fill_block(ctx, dest, dx + c.start, dy + r.start, c.length, r.length, colour);
    }
    if (by_block_rows) fill_block_row(ctx, dest, dx, dy + r.start, r.length, starts, lengths, colours, line);
  }
  mark_rect(ctx, dest, dx, dy, w, h);
}

void mosaic_triangles(const DrawContext& ctx, const Frame& source, std::int64_t sx, std::int64_t sy, Frame& dest,
                      std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h, std::int64_t size) {
  const std::int64_t half = tdiv(size, 2);
  const Range cols = visible(dx, w, dest.width);
  const Range rows = visible(dy, h, dest.height);
  if (by_rows(source, dest) && cols.first < cols.end) {
    const auto n = static_cast<std::size_t>(cols.end - cols.first);
    std::vector<std::uint32_t> colours(n);
    // Each column's place in its block and its three source columns (the block's middle,
    // its left and its right edge), found once for the call: a division a pixel cost most
    // of the time.
    struct Column {
      std::int64_t a, middle, left, right;
    };
    std::vector<Column> columns(n);
    for (std::size_t k = 0; k < n; ++k) {
      const std::int64_t j = cols.first + static_cast<std::int64_t>(k);
      const std::int64_t bc = tdiv(j, size);
      columns[k] = {j % size, sx + bc * size + half, sx + bc * size, sx + (bc + 1) * size};
    }
    for (std::int64_t i = rows.first; i < rows.end; ++i) {
      const std::int64_t br = tdiv(i, size), b = i % size;
      const std::uint8_t* middle = pixel_address(source, 0, sy + br * size + half);
      const std::uint8_t* below = pixel_address(source, 0, sy + (br + 1) * size);
      const std::uint8_t* above = pixel_address(source, 0, sy + br * size);
      for (std::size_t k = 0; k < n; ++k) {
        const Column& c = columns[k];
        if (b >= c.a && c.a + b >= size) colours[k] = colour_in_row(source, below, c.middle);
        else if (b >= c.a) colours[k] = colour_in_row(source, middle, c.left);
        else if (c.a + b >= size) colours[k] = colour_in_row(source, middle, c.right);
        else colours[k] = colour_in_row(source, above, c.middle);
      }
      ctx.kernels->put_pixels(pixel_address(dest, dx + cols.first, dy + i),
                              reinterpret_cast<const std::uint8_t*>(colours.data()), n);
    }
    mark_rect(ctx, dest, dx, dy, w, h);
    return;
  }
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const std::int64_t br = tdiv(i, size), b = i % size;
    for (std::int64_t j = cols.first; j < cols.end; ++j) {
      const std::int64_t bc = tdiv(j, size), a = j % size;
      std::int64_t x, y;
      if (b >= a && a + b >= size) {  // bottom
        x = sx + bc * size + half;
        y = sy + (br + 1) * size;
      } else if (b >= a) {  // left
        x = sx + bc * size;
        y = sy + br * size + half;
      } else if (a + b >= size) {  // right
        x = sx + (bc + 1) * size;
        y = sy + br * size + half;
      } else {  // top
        x = sx + bc * size + half;
        y = sy + br * size;
      }
      put_pixel(dest, pixel_address(dest, dx + j, dy + i), read_colour(source, x, y));
    }
  }
  mark_rect(ctx, dest, dx, dy, w, h);
}

void mosaic_average(const DrawContext& ctx, const Frame& source, std::int64_t sx, std::int64_t sy, Frame& dest,
                    std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h, std::int64_t size) {
  const Range cols = visible(dx, w, dest.width);
  const Range rows = visible(dy, h, dest.height);
  const std::vector<Span> columns = centred_blocks(w, size, cols.first, cols.end);
  // Into another frame a row of blocks at a time: the blocks' reads and writes are then
  // apart.
  const bool by_block_rows = &source != &dest;
  std::vector<std::int64_t> starts, lengths;
  for (const Span& c : columns) {
    starts.push_back(c.start);
    lengths.push_back(c.length);
  }
  std::vector<std::uint32_t> colours(columns.size()), line;
  std::int64_t divided_by = 0;
  std::uint64_t reciprocal = 0;
  for (const Span& r : centred_blocks(h, size, rows.first, rows.end)) {
    for (std::size_t b = 0; b < columns.size(); ++b) {
      const Span& c = columns[b];
      // Only the block's points inside the source are visited; the others count as 255.
      const Range xs = visible(sx + c.start, c.length, source.width);
      const Range ys = visible(sy + r.start, r.length, source.height);
      const std::int64_t count = r.length * c.length;
      const std::int64_t inside_count = std::max<std::int64_t>(0, xs.end - xs.first) *
                                        std::max<std::int64_t>(0, ys.end - ys.first);
      std::int64_t sum[3];
      for (std::int64_t& v : sum) v = 255 * (count - inside_count);
      for (std::int64_t y = ys.first; y < ys.end; ++y) {
        if (source.bits_per_pixel == 32) {
          // The row's words read in place: every point visited lies inside.
          // Red and blue side by side in 16-bit fields, green alone: a stretch of up to 257
          // words cannot carry a field into the next.
          const std::uint8_t* row = pixel_address(source, sx + c.start + xs.first, sy + r.start + y);
          for (std::int64_t x = xs.first; x < xs.end;) {
            const std::int64_t stretch = std::min<std::int64_t>(xs.end - x, 257);
            std::uint32_t red_blue = 0, green = 0;
            for (std::int64_t k = 0; k < stretch; ++k, row += 4) {
              const std::uint32_t v = load32(row);
              red_blue += v & 0x00FF00FF;
              green += (v >> 8) & 0xFF;
            }
            sum[0] += red_blue >> 16;
            sum[1] += green;
            sum[2] += red_blue & 0xFFFF;
            x += stretch;
          }
          continue;
        }
        for (std::int64_t x = xs.first; x < xs.end; ++x) {
          const std::uint32_t v = stored_value(source, sx + c.start + x, sy + r.start + y);
          for (int k = 0; k < 3; ++k) sum[k] += channel(v, 16 - 8 * k);
        }
      }
      // Every block of a row (but the edges) has the same count: its reciprocal is kept.
      if (count != divided_by) {
        divided_by = count;
        reciprocal = ~std::uint64_t{0} / static_cast<std::uint64_t>(count);
      }
      const auto quotient = [&](std::int64_t v) {
        // ⌊v / count⌋ or one less from the reciprocal; the remainder tells which.
        const auto x = static_cast<std::uint64_t>(v);
        auto q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(x) * reciprocal) >> 64);
        if (x - q * static_cast<std::uint64_t>(count) >= static_cast<std::uint64_t>(count)) ++q;
        return static_cast<std::uint32_t>(q);
      };
      const std::uint32_t colour = rgb(quotient(sum[0]), quotient(sum[1]), quotient(sum[2]));
      if (by_block_rows)
        colours[b] = colour;
      else
        fill_block(ctx, dest, dx + c.start, dy + r.start, c.length, r.length, colour);
    }
    if (by_block_rows) fill_block_row(ctx, dest, dx, dy + r.start, r.length, starts, lengths, colours, line);
  }
  mark_rect(ctx, dest, dx, dy, w, h);
}

}  // namespace

void ReciprocalTable::fill() {
  // Entry 0 has no reciprocal, so it takes the value of entry 1. The others are 65536 / i rounded
  // down, up to index 256.
  entries_[0] = 65536;
  for (std::uint32_t i = 1; i <= 256; ++i) entries_[i] = 65536 / i;
}

void mozcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest, std::int32_t dx,
             std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t size, std::int32_t mode) {
  // The size test comes first: below 2 there are no blocks, whatever the mode.
  if (size < 2) return copy(ctx, source, sx, sy, dest, dx, dy, w, h);
  frame_prepare(source);
  frame_prepare(dest);
  // A mode outside 0 .. 3 draws nothing and marks nothing.
  switch (mode) {
    case 0: return mosaic_flip(ctx, source, sx, sy, dest, dx, dy, w, h, size);
    case 1: return mosaic_centre(ctx, source, sx, sy, dest, dx, dy, w, h, size);
    case 2: return mosaic_triangles(ctx, source, sx, sy, dest, dx, dy, w, h, size);
    case 3: return mosaic_average(ctx, source, sx, sy, dest, dx, dy, w, h, size);
    default: return;
  }
}

void modcopy(const DrawContext& ctx, Frame& source, std::int32_t sx32, std::int32_t sy32, Frame& map,
             std::int32_t mx32, std::int32_t my32, Frame& dest, std::int32_t dx32, std::int32_t dy32,
             std::int32_t w32, std::int32_t h32, std::int32_t strength) {
  frame_prepare(source);
  frame_prepare(map);
  frame_prepare(dest);
  std::int64_t sx = sx32, sy = sy32, mx = mx32, my = my32, dx = dx32, dy = dy32, w = w32, h = h32;
  if (dx < 0) { sx -= dx; mx -= dx; w += dx; dx = 0; }
  if (dy < 0) { sy -= dy; my -= dy; h += dy; dy = 0; }
  if (sx < 0) { mx -= sx; dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { my -= sy; dy -= sy; h += sy; sy = 0; }
  if (mx < 0) { sx -= mx; dx -= mx; w += mx; mx = 0; }
  if (my < 0) { sy -= my; dy -= my; h += my; my = 0; }
  w = std::min({w, dest.width - dx, source.width - sx, map.width - mx});
  h = std::min({h, dest.height - dy, source.height - sy, map.height - my});
  if (bytes_per_pixel(map) > 0 && w > 0 && h > 0) {
    std::array<std::int64_t, 256> ox{}, oy{};
    for (std::int64_t v = 0; v < 256; ++v) {
      ox[v] = std::int64_t{strength} * ((v & 15) - 8) / 16;
      oy[v] = std::int64_t{strength} * ((v >> 4) - 8) / 16;
    }
    // Between 32-bit frames with a byte map, the source's geometry in locals (a store
    // through a byte pointer may alias the frame's fields, which the compiler would read
    // again at every pixel) and each displaced point tested against it in place.
    if (map.bits_per_pixel != 24 && source.bits_per_pixel == 32 && dest.bits_per_pixel == 32) {
      const std::uint8_t* const pixels = source.pixels;
      const std::int64_t width = source.width, height = source.height;
      for (std::int64_t i = 0; i < h; ++i) {
        const std::uint8_t* m = pixel_address(map, mx, my + i);
        std::uint8_t* d = pixel_address(dest, dx, dy + i);
        for (std::int64_t j = 0; j < w; ++j, d += 4) {
          const std::uint8_t v = m[j];
          if (v == 0) continue;
          const std::int64_t x = sx + j + ox[v], y = sy + i + oy[v];
          const bool inside = x >= 0 && x < width && y >= 0 && y < height;
          store32(d, inside ? load32(pixels + (x + (height - y - 1) * width) * 4) : 0);
        }
      }
      return mark_rect(ctx, dest, dx, dy, w, h);
    }
    for (std::int64_t i = 0; i < h; ++i) {
      // Every map depth but 24 bits is read one byte per pixel from the row's start.
      const std::uint8_t* m = pixel_address(map, mx, my + i);
      std::uint8_t* d = pixel_address(dest, dx, dy + i);
      const std::int32_t step = bytes_per_pixel(dest);
      for (std::int64_t j = 0; j < w; ++j, d += step) {
        std::int64_t x, y;
        if (map.bits_per_pixel == 24) {
          const std::uint8_t* b = m + 3 * j;
          if (b[0] == 0xFF && b[1] == 0xFF && b[2] == 0xFF) continue;
          std::int64_t rise = (std::int64_t{b[2]} << 4) | (b[1] >> 4);
          if (rise >= 2048) rise -= 4096;
          x = sx + j + b[0];
          y = sy + i + rise;
        } else {
          const std::uint8_t v = m[j];
          if (v == 0) continue;
          x = sx + j + ox[v];
          y = sy + i + oy[v];
        }
        plain_store(dest, d, read_colour(source, x, y));
      }
    }
  }
  mark_rect(ctx, dest, dx, dy, w, h);
}

void pscopydiv(const DrawContext& ctx, ReciprocalTable& reciprocal, Frame& source, std::int32_t sx,
               std::int32_t sy, Frame& layer, std::int32_t lx, std::int32_t ly, Frame& dest, std::int32_t dx,
               std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t ratio) {
  frame_prepare(source);
  frame_prepare(layer);
  frame_prepare(dest);
  std::array<ClipPoint, 3> points{ClipPoint{&dest, dx, dy}, ClipPoint{&source, sx, sy}, ClipPoint{&layer, lx, ly}};
  std::int64_t cw = w, ch = h;
  clip_together(points, cw, ch);
  if (cw <= 0 || ch <= 0) return;
  const std::uint32_t r = static_cast<std::uint32_t>(std::clamp(ratio, 0, 255));
  const bool dodge = dest.bits_per_pixel == 32 && source.bits_per_pixel == 32 && layer.bits_per_pixel == 32 &&
                     layer.has_alpha == 1;
  const ClipPoint& pd = points[0];
  const ClipPoint& ps = points[1];
  const ClipPoint& pl = points[2];
  // 32-bit frames go a row at a time (the table's reciprocals are the row loop's own
  // quotients), the destination being the source only where each pixel reads itself (the
  // composer's sprite mode); other overlaps go pixel by pixel, in order. The table is
  // filled as the pixel walk would fill it.
  const bool in_place = &dest == &source && pd.x == ps.x && pd.y == ps.y;
  if (dodge && &dest != &layer && (&dest != &source || in_place)) {
    (void)reciprocal[0];
    for (std::int64_t i = 0; i < ch; ++i)
      ctx.kernels->dodge_mix(pixel_address(dest, pd.x, pd.y + i), pixel_address(source, ps.x, ps.y + i),
                             pixel_address(layer, pl.x, pl.y + i), static_cast<std::size_t>(cw), r);
    return mark_rect(ctx, dest, pd.x, pd.y, cw, ch);
  }
  for (std::int64_t i = 0; i < ch; ++i) {
    for (std::int64_t j = 0; j < cw; ++j) {
      std::uint8_t* d = pixel_address(dest, pd.x + j, pd.y + i);
      const std::uint32_t s = colour_at(source, pixel_address(source, ps.x + j, ps.y + i));
      const std::uint32_t l = colour_at(layer, pixel_address(layer, pl.x + j, pl.y + i));
      const std::uint32_t la = alpha_of(l);
      if (dodge) {
        const std::uint32_t old = load32(d);
        std::uint32_t out = 0xFF000000;
        for (int shift = 0; shift <= 16; shift += 8) {
          const std::uint32_t k = 256 - channel(l, shift) * la / 255;
          const std::uint32_t t = static_cast<std::uint32_t>(
              (std::uint64_t{channel(s, shift)} * 256 * reciprocal[k]) >> 16);
          const std::uint32_t m = std::min<std::uint32_t>((r * t + channel(old, shift) * (255 - r)) / 255, 255);
          out |= m << shift;
        }
        store32(d, out);
      } else {
        std::uint32_t c[3];
        for (int k = 0; k < 3; ++k) {
          const int shift = 16 - 8 * k;
          c[k] = std::min<std::uint32_t>(channel(s, shift) * 65536 / (65536 - channel(l, shift) * la), 255);
        }
        if (dest.bits_per_pixel == 8) *d = static_cast<std::uint8_t>(c[2]);
        else if (dest.bits_per_pixel == 32) store32(d, (r << 24) | rgb(c[0], c[1], c[2]));
      }
    }
  }
  mark_rect(ctx, dest, pd.x, pd.y, cw, ch);
}

void cnvcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest, std::int32_t dx,
             std::int32_t dy, std::int32_t w, std::int32_t h, const ConversionTable& table,
             const FrameLookup& frame_of) {
  frame_prepare(source);
  frame_prepare(dest);
  if (bytes_per_pixel(source) > 0 && drawable(dest)) {
    // Only offsets whose source and destination points both lie inside are visited.
    const Range sc = visible(sx, w, source.width), dc = visible(dx, w, dest.width);
    const Range sr = visible(sy, h, source.height), dr = visible(dy, h, dest.height);
    const Range cols{std::max(sc.first, dc.first), std::min(sc.end, dc.end)};
    const Range rows{std::max(sr.first, dr.first), std::min(sr.end, dr.end)};
    const std::int32_t sb = bytes_per_pixel(source), db = bytes_per_pixel(dest);
    // Into 32 bits each index's word is found once for the call, unless an entry names a
    // frame to read from (a word that depends on the point).
    std::array<std::uint32_t, 256> words{};
    bool direct = dest.bits_per_pixel == 32;
    for (std::size_t b = 0; b < 256 && direct; ++b) {
      const std::int32_t e = table[b];
      if (e >= 1 && e <= 0x00FFFFFF && frame_of) direct = false;
      words[b] = e >= 1 && e <= 0x00FFFFFF ? 0xFFFFFFFF : static_cast<std::uint32_t>(e);
    }
    for (std::int64_t i = rows.first; i < rows.end && cols.first < cols.end && direct; ++i) {
      const std::uint8_t* s = pixel_address(source, sx + cols.first, sy + i);
      std::uint8_t* d = pixel_address(dest, dx + cols.first, dy + i);
      for (std::int64_t j = cols.first; j < cols.end; ++j, s += sb, d += 4) store32(d, words[*s]);
    }
    for (std::int64_t i = rows.first; i < rows.end && cols.first < cols.end && !direct; ++i) {
      // The row's addresses once; each source pixel is read by its first byte.
      const std::uint8_t* s = pixel_address(source, sx + cols.first, sy + i);
      std::uint8_t* d = pixel_address(dest, dx + cols.first, dy + i);
      for (std::int64_t j = cols.first; j < cols.end; ++j, s += sb, d += db) {
        const std::uint8_t b = *s;
        const std::int32_t e = table[b];
        if (dest.bits_per_pixel == 8) {
          *d = static_cast<std::uint8_t>(e);
        } else if (e >= 1 && e <= 0x00FFFFFF) {
          const Frame* named = frame_of ? frame_of(e) : nullptr;
          store32(d, named ? stored_value(*named, j, i) : 0xFFFFFFFF);
        } else {
          store32(d, static_cast<std::uint32_t>(e));
        }
      }
    }
  }
  mark_rect(ctx, dest, dx, dy, w, h);
}

}  // namespace kobu::gfx

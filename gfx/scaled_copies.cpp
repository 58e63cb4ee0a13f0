#include "gfx/scaled_copies.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/pixel_stores.h"
#include "gfx/row_reader.h"
#include "gfx/scaled_geometry.h"

namespace kobu::gfx {
namespace {

bool alpha_frame(const Frame& f) { return f.bits_per_pixel == 32 && f.has_alpha; }

// The offsets of one axis whose source points lie inside the source and whose
// destination points lie inside the destination. The source cut is exact for a forward
// read; a backward (mirrored) read is only kept inside the rectangle, and its points
// beyond the source are dealt with pixel by pixel. A zero source size reads its one line
// everywhere: all offsets or none.
OffsetRange clipped_offsets(std::int64_t s, std::int64_t sn, std::int64_t n, std::int64_t source_limit,
                            std::int64_t d, std::int64_t dest_limit) {
  Wide first = 0, end = n;
  if (sn == 0) {
    if (s < 0 || s >= source_limit) end = 0;
  } else {
    if (s < 0) first = tdiv(Wide{sn} - Wide{n} * s - 1, Wide{sn});
    if (s + sn >= source_limit) end = tdiv(Wide{source_limit - s} * n, Wide{sn});
  }
  // The cuts of a backward read can reach beyond the rectangle; the copy stays inside it.
  first = std::max<Wide>(first, 0);
  end = std::min<Wide>(end, n);
  if (d + first < 0) first = -d;
  if (d + end >= dest_limit) end = dest_limit - d;
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(end)};
}

// Calls fn(destination pixel, source colour) for every pixel of the ranges, rows from the
// top, pixels from the left; a source point outside reads 0.
template <typename Fn>
void for_each_scaled(const Frame& source, Frame& dest, const ScaledRects& r, const OffsetRange& cols,
                     const OffsetRange& rows, Fn fn) {
  const std::int32_t db = bytes_per_pixel(dest);
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const RowReader line(source, r.sy + tdiv(i * r.sh, r.dh));
    std::uint8_t* d = pixel_address(dest, r.dx + cols.first, r.dy + i);
    ColumnStepper column(r.sx, r.sw, r.dw, cols.first);
    for (std::int64_t j = cols.first; j < cols.end; ++j, d += db, column.next()) fn(d, line(column.column()));
  }
}

// The source column of every destination offset of `cols`, −1 where it lies outside the
// source: the same for every row, so it is stepped through once per call.
std::vector<std::int32_t> column_table(const ScaledRects& r, const OffsetRange& cols, std::int64_t source_width) {
  std::vector<std::int32_t> table(static_cast<std::size_t>(cols.end - cols.first));
  ColumnStepper column(r.sx, r.sw, r.dw, cols.first);
  for (std::int32_t& x : table) {
    const std::int64_t c = column.column();
    x = c >= 0 && c < source_width ? static_cast<std::int32_t>(c) : -1;
    column.next();
  }
  return table;
}

// Each destination row of 32-bit colours gathered from a 32-bit source through the column
// table (0 outside the source), then handed to fn(destination row, colours, count), which
// leaves the colours as they are: a row that reads the same source row as the one before
// is handed the same colours again (another frame's pixels cannot have changed).
template <typename Fn>
void for_each_gathered_row(const DrawContext& ctx, const Frame& source, Frame& dest, const ScaledRects& r,
                           const OffsetRange& cols, const OffsetRange& rows, Fn fn) {
  const std::vector<std::int32_t> table = column_table(r, cols, source.width);
  const bool every_column = std::find(table.begin(), table.end(), -1) == table.end();
  std::vector<std::uint32_t> colours(table.size());
  auto* row_bytes = reinterpret_cast<std::uint8_t*>(colours.data());
  const std::uint8_t* last_line = nullptr;
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const std::int64_t row = r.sy + tdiv(i * r.sh, r.dh);
    const std::uint8_t* line = row >= 0 && row < source.height ? pixel_address(source, 0, row) : nullptr;
    if (line && every_column) {
      if (line != last_line) ctx.kernels->column_gather(row_bytes, line, table.data(), table.size());
    } else {
      for (std::size_t j = 0; j < table.size(); ++j)
        colours[j] = line && table[j] >= 0 ? load32(line + std::int64_t{table[j]} * 4) : 0;
    }
    last_line = line && every_column ? line : nullptr;
    fn(pixel_address(dest, r.dx + cols.first, r.dy + i), colours.data(), colours.size());
  }
}

// Frames of one depth: bytes or words as they are. A row whose first source or
// destination pixel lies outside its frame is left out; within a drawn row, a mirrored
// read that runs past the source's edge leaves those pixels as they are.
// B is the pixel size, fixed so that each pixel is one load and one store.
template <std::size_t B>
void copy_runs(Frame& source, Frame& dest, const ScaledRects& r, const OffsetRange& cols,
               const OffsetRange& rows) {
  const std::vector<std::int32_t> table = column_table(r, cols, source.width);
  const bool every_column = std::find(table.begin(), table.end(), -1) == table.end();
  const auto row_bytes = static_cast<std::size_t>(table.size() * B);
  const std::uint8_t* last_line = nullptr;
  const std::uint8_t* last_row = nullptr;
  for (std::int64_t i = rows.first; i < rows.end; ++i) {
    const std::int64_t row = r.sy + tdiv(i * r.sh, r.dh);
    std::uint8_t* d = pixel_address(dest, r.dx + cols.first, r.dy + i);
    if (!d || table[0] < 0 || row < 0 || row >= source.height) continue;
    const std::uint8_t* line = pixel_address(source, 0, row);
    // A row that reads the same source row as the one above it, where every column came
    // from the source, is that row again (another frame's pixels cannot have changed).
    if (line == last_line && every_column && &source != &dest) {
      std::memcpy(d, last_row, row_bytes);
    } else {
      for (std::size_t j = 0; j < table.size(); ++j)
        if (table[j] >= 0) std::memcpy(d + j * B, line + std::int64_t{table[j]} * static_cast<std::int64_t>(B), B);
    }
    last_line = line;
    last_row = d;
  }
}

void mark_scaled(const DrawContext& ctx, Frame& dest, const ScaledRects& r) {
  ctx.mark(dest, r.dx, r.dy);
  ctx.mark(dest, r.dx + r.dw, r.dy + r.dh);
}

}  // namespace

void zcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh,
           Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw, std::int32_t dh) {
  if (dw == 0 || dh == 0) return;
  frame_prepare(source);
  frame_prepare(dest);
  const ScaledRects r = mirror_negative_sizes({sx, sy, sw, sh, dx, dy, dw, dh});
  const OffsetRange cols = clipped_offsets(r.sx, r.sw, r.dw, source.width, r.dx, dest.width);
  const OffsetRange rows = clipped_offsets(r.sy, r.sh, r.dh, source.height, r.dy, dest.height);
  if (!cols.empty() && !rows.empty()) {
    if (alpha_frame(source) && dest.bits_per_pixel == 32 && &source != &dest) {
      for_each_gathered_row(ctx, source, dest, r, cols, rows,
                            [&](std::uint8_t* d, const std::uint32_t* c, std::size_t n) {
        ctx.kernels->blend_store(d, reinterpret_cast<const std::uint8_t*>(c), n, 255, false);
      });
    } else if (alpha_frame(source) && !alpha_frame(dest)) {
      for_each_scaled(source, dest, r, cols, rows,
                      [&](std::uint8_t* d, std::uint32_t c) { put_pixel_blend_only(dest, d, c); });
    } else if (source.bits_per_pixel == dest.bits_per_pixel && dest.bits_per_pixel == 32) {
      copy_runs<4>(source, dest, r, cols, rows);
    } else if (source.bits_per_pixel == dest.bits_per_pixel && dest.bits_per_pixel == 8) {
      copy_runs<1>(source, dest, r, cols, rows);
    } else if (drawable(dest)) {
      for_each_scaled(source, dest, r, cols, rows, [&](std::uint8_t* d, std::uint32_t c) { plain_store(dest, d, c); });
    }
  }
  mark_scaled(ctx, dest, r);
}

void zcopy_alpha(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                 std::int32_t sh, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw, std::int32_t dh,
                 std::int32_t alpha) {
  if (dw == 0 || dh == 0) return;
  frame_prepare(source);
  frame_prepare(dest);
  const ScaledRects r = mirror_negative_sizes({sx, sy, sw, sh, dx, dy, dw, dh});
  const OffsetRange cols = visible_offsets(r.dx, r.dw, dest.width);
  const OffsetRange rows = visible_offsets(r.dy, r.dh, dest.height);
  const bool plain = alpha_frame(dest) || !alpha_frame(source);
  const bool whole_rows = source.bits_per_pixel == 32 && dest.bits_per_pixel == 32 && &source != &dest;
  if (cols.empty() || rows.empty() || !drawable(dest)) {
    // Nothing of the rectangle lands on the destination.
  } else if (whole_rows && alpha >= 0 && alpha <= 255) {
    const auto opacity = static_cast<std::uint32_t>(alpha);
    for_each_gathered_row(ctx, source, dest, r, cols, rows, [&](std::uint8_t* d, const std::uint32_t* c, std::size_t n) {
      const auto* colours = reinterpret_cast<const std::uint8_t*>(c);
      if (!plain) return ctx.kernels->blend_store(d, colours, n, opacity, false);
      ctx.kernels->scale_alpha(d, colours, n, opacity);
    });
  } else {
    for_each_scaled(source, dest, r, cols, rows, [&](std::uint8_t* d, std::uint32_t c) {
      // The scaled alpha keeps its low byte, as a 32-bit shift would, when the opacity
      // lies outside 0..255.
      const auto a = static_cast<std::uint32_t>(tdiv(std::int64_t{alpha} * alpha_of(c), 255));
      const std::uint32_t v = (a << 24) | (c & 0x00FFFFFF);
      if (plain) plain_store(dest, d, v);
      else put_pixel_blend_only(dest, d, v);
    });
  }
  mark_scaled(ctx, dest, r);
}

}  // namespace kobu::gfx

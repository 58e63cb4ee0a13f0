#include "screen/glyph_coverage.h"

#include <cstddef>

namespace kobu::screen {
namespace {

// The eight bits of a bitmap row that start at `bit` (the leftmost the most significant);
// bits before the row's start and past its end are clear.
std::uint8_t byte_at(const std::uint8_t* row, std::int64_t row_bytes, std::int64_t bit) {
  if (bit <= -8 || bit >= row_bytes * 8) return 0;
  if (bit < 0) return static_cast<std::uint8_t>(row[0] >> -bit);
  const std::int64_t index = bit / 8;
  const int offset = static_cast<int>(bit % 8);
  unsigned value = static_cast<unsigned>(row[index]) << offset;
  if (offset != 0 && index + 1 < row_bytes) value |= row[index + 1] >> (8 - offset);
  return static_cast<std::uint8_t>(value);
}

}  // namespace

CoverageBlocks coverage_blocks(const platform::RasterGlyph& glyph, std::int32_t shift_x, std::int32_t shift_y) {
  CoverageBlocks out;
  const std::int64_t box_w = glyph.metrics.black_box_x, box_h = glyph.metrics.black_box_y;
  if (box_w == 0 || box_h == 0 || glyph.bits.size() < glyph.row_bytes() * static_cast<std::size_t>(box_h)) return out;
  out.width = static_cast<std::int32_t>((shift_x + box_w + 7) / 8);
  out.height = static_cast<std::int32_t>((shift_y + box_h + 7) / 8);
  out.blocks.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  const auto row_bytes = static_cast<std::int64_t>(glyph.row_bytes());
  for (std::int64_t r = 0; r < box_h; ++r) {
    const std::uint8_t* row = glyph.bits.data() + r * row_bytes;
    const std::int64_t y = r + shift_y;
    std::uint64_t* blocks = out.blocks.data() + (y / 8) * out.width;
    const int byte_shift = static_cast<int>(y % 8) * 8;
    for (std::int32_t x = 0; x < out.width; ++x) {
      const std::uint8_t bits = byte_at(row, row_bytes, std::int64_t{x} * 8 - shift_x);
      blocks[x] |= static_cast<std::uint64_t>(bits) << byte_shift;
    }
  }
  return out;
}

}  // namespace kobu::screen

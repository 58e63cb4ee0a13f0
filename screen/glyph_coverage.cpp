/*
 * Regroups a glyph's one-bit rows into one 64-bit word for each output pixel, after moving the
 * bitmap by the given shifts.
 */
#include "screen/glyph_coverage.h"

#include <cstddef>

namespace kobu::screen {

CoverageBlocks coverage_blocks(const platform::RasterGlyph& glyph, std::int32_t shift_x, std::int32_t shift_y) {
  CoverageBlocks out;
  const std::int64_t box_w = glyph.metrics.black_box_x, box_h = glyph.metrics.black_box_y;
  // A blank glyph, or one with too few bitmap bytes, gives zero blocks and zero size.
  if (box_w == 0 || box_h == 0 || glyph.bits.size() < glyph.row_bytes() * static_cast<std::size_t>(box_h)) return out;
  // A box 10 bits wide moved by 3 ends at bit 13 and needs two blocks.
  out.width = static_cast<std::int32_t>((shift_x + box_w + 7) / 8);
  out.height = static_cast<std::int32_t>((shift_y + box_h + 7) / 8);
  out.blocks.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  const auto row_bytes = static_cast<std::int32_t>(glyph.row_bytes());
  for (std::int64_t r = 0; r < box_h; ++r) {
    const std::uint8_t* row = glyph.bits.data() + r * row_bytes;
    const std::int64_t y = r + shift_y;
    std::uint64_t* blocks = out.blocks.data() + (y / 8) * out.width;
    // Row 6 moved down by 3 is row 9, which goes into byte 1 of the second block row.
    const int byte_shift = static_cast<int>(y % 8) * 8;
    // Block x takes the row's bits 8x − shift_x to 8x − shift_x + 7: the end of byte x − 1
    // and the start of byte x.
    unsigned previous = 0;
    for (std::int32_t x = 0; x < out.width; ++x) {
      // The shift can push bits into a block past the last byte, which then reads as 0.
      const unsigned current = x < row_bytes ? row[x] : 0;
      const unsigned bits = ((previous << 8 | current) >> shift_x) & 0xFF;
      previous = current;
      if (bits != 0) blocks[x] |= static_cast<std::uint64_t>(bits) << byte_shift;
    }
  }
  return out;
}

}  // namespace kobu::screen

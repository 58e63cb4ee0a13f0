#pragma once
// A glyph drawn eight times too large, seen as the 8 × 8 blocks of its one-bit bitmap that
// fall on each output pixel.
#include <cstdint>
#include <vector>

#include "platform/glyphs.h"

namespace kobu::screen {

// The number of set bits, counted in parallel within the word (the processor's own count
// instruction is not in the base instruction set).
constexpr std::int32_t count_bits(std::uint64_t v) {
  v = v - ((v >> 1) & 0x5555555555555555u);
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::int32_t>((v * 0x0101010101010101u) >> 56);
}

struct CoverageBlocks {
  std::int32_t width = 0, height = 0;  // in output pixels
  // One block a pixel, row by row: byte k (bits 8k to 8k + 7) holds row k of the block,
  // its most significant bit the leftmost.
  std::vector<std::uint64_t> blocks;

  // The block of pixel (x, y); 0 outside.
  std::uint64_t at(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return blocks[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
  // The number of set bits of pixel (x, y)'s block, 0 to 64.
  std::int32_t coverage(std::int32_t x, std::int32_t y) const { return count_bits(at(x, y)); }
};

// The blocks of `glyph` with its bitmap moved `shift_x` bits right and `shift_y` rows down
// (each 0 to 7) inside them, so that the block grid lines up with the frame's pixels.
CoverageBlocks coverage_blocks(const platform::RasterGlyph& glyph, std::int32_t shift_x, std::int32_t shift_y);

}  // namespace kobu::screen

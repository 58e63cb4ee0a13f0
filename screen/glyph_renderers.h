#pragma once
// The three ways a glyph goes into a frame: one bit a pixel in the text colour; anti-aliased
// from 64 coverage levels blended in squared (gamma 2) space; and anti-aliased with a
// coloured border drawn from an outline shape. Each is clipped to the frame.
#include <cstdint>

#include "gfx/frame.h"
#include "gfx/startup_tables.h"
#include "platform/glyphs.h"
#include "screen/glyph_coverage.h"

namespace kobu::screen {

// Where a glyph goes: the top-left corner of its character cell in the frame, and its black
// box's offset from that corner, in pixels for the one-bit renderer and in eighths of a
// pixel for the other two (their glyphs are drawn eight times too large).
struct GlyphSpot {
  std::int64_t cell_x = 0, cell_y = 0;
  std::int64_t offset_x = 0, offset_y = 0;
};

// The two masks of an outline shape: each a 4 × 4 grid of neighbours of an output pixel, one
// nibble a row from two rows above to one below, within a nibble bit 3 the column two to
// the left down to bit 0 one to the right.
struct OutlineShape {
  std::uint16_t core = 0;  // the neighbours whose glyph bits make the text
  std::uint16_t edge = 0;  // the neighbours whose glyph bits make the border
};

// Where the coverage blocks of a glyph at `spot` start in the frame (the whole pixels of the
// offsets, divided as the system divides, toward zero) and the eighths they are moved by
// (the offsets' low three bits).
struct BlockPlacement {
  std::int64_t x = 0, y = 0;
  std::int32_t shift_x = 0, shift_y = 0;
};
BlockPlacement block_placement(const GlyphSpot& spot);

// The renderer value with the bit order of each 16-bit half reversed: the low half the core
// mask, the high half the edge mask.
OutlineShape outline_shape(std::uint32_t renderer);

// Every set bit writes `colour` as it is (an 8-bit frame its low byte); nothing else changes.
void draw_glyph_one_bit(gfx::Frame& frame, const platform::RasterGlyph& glyph, const GlyphSpot& spot,
                        std::uint32_t colour);

// Each pixel with coverage n > 0 mixes the background (`background`, or the frame's own pixel
// when it is −1) toward the text colour by n / 64 of the text alpha, in squared space; the
// pixel gets alpha 0.
void draw_glyph_anti_aliased(gfx::Frame& frame, const gfx::StartupTables& tables, const platform::RasterGlyph& glyph,
                             const GlyphSpot& spot, std::uint32_t colour, std::int32_t background);

// The text from the core mask's coverage and a border in `outline_colour` from the edge
// mask's, over one pixel more to the left and above and two more to the right and below;
// composited with the pixel's alpha into a 32-bit frame that has alpha when `background`
// is −1.
void draw_glyph_outlined(gfx::Frame& frame, const gfx::StartupTables& tables, const platform::RasterGlyph& glyph,
                         const GlyphSpot& spot, std::uint32_t colour, std::uint32_t outline_colour,
                         std::int32_t background, std::uint32_t renderer);

// The last two from coverage blocks made already, their first pixel at (x, y).
void draw_blocks_anti_aliased(gfx::Frame& frame, const gfx::StartupTables& tables, const CoverageBlocks& blocks,
                              std::int64_t x, std::int64_t y, std::uint32_t colour, std::int32_t background);
void draw_blocks_outlined(gfx::Frame& frame, const gfx::StartupTables& tables, const CoverageBlocks& blocks,
                          std::int64_t x, std::int64_t y, std::uint32_t colour, std::uint32_t outline_colour,
                          std::int32_t background, std::uint32_t renderer);

}  // namespace kobu::screen

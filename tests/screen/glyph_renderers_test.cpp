#include "screen/glyph_renderers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/glyph_coverage.h"
#include "tests/gfx/gfx_testing.h"
#include "tests/screen/text_testing.h"

namespace kobu::screen {
namespace {

using gfx::testing::at;
using gfx::testing::fill;
using gfx::testing::make_frame;
using testing::glyph_from_rows;
using testing::solid_glyph;

// One 8 × 8 block (one output pixel) with its first n bits set, row by row.
platform::RasterGlyph block_of(int n) {
  std::vector<std::string> rows(8, std::string(8, '.'));
  for (int i = 0; i < n; ++i) rows[static_cast<std::size_t>(i / 8)][static_cast<std::size_t>(i % 8)] = '#';
  return glyph_from_rows(rows);
}

TEST(GlyphCoverage, BlocksCountTheBitsOfEachPixelAfterTheShift) {
  struct Case {
    std::int32_t shift_x, shift_y;
    std::int32_t width, height;
    std::vector<std::int32_t> coverage;  // row by row
  };
  // A solid 8 × 8 glyph: aligned it is one full pixel; moved 4 bits right it spreads over
  // two pixels of 32; moved 4 right and 2 down over four.
  const Case kCases[] = {
      {0, 0, 1, 1, {64}},
      {4, 0, 2, 1, {32, 32}},
      {4, 2, 2, 2, {24, 24, 8, 8}},
      {7, 7, 2, 2, {1, 7, 7, 49}},
  };
  const platform::RasterGlyph glyph = solid_glyph(8, 8);
  for (const Case& c : kCases) {
    const CoverageBlocks b = coverage_blocks(glyph, c.shift_x, c.shift_y);
    ASSERT_EQ(b.width, c.width) << c.shift_x;
    ASSERT_EQ(b.height, c.height) << c.shift_x;
    std::vector<std::int32_t> got;
    for (std::int32_t y = 0; y < b.height; ++y)
      for (std::int32_t x = 0; x < b.width; ++x) got.push_back(b.coverage(x, y));
    EXPECT_EQ(got, c.coverage) << c.shift_x << "," << c.shift_y;
  }
  // Each row of a block is one byte, the top row lowest.
  const CoverageBlocks b = coverage_blocks(glyph_from_rows({"#.......", "........", ".......#"}), 0, 0);
  EXPECT_EQ(b.at(0, 0), 0x0000000000010080u);
  EXPECT_EQ(coverage_blocks(platform::RasterGlyph{}, 3, 3).width, 0);
}

TEST(OneBitRenderer, SetBitsTakeTheColourAsItIsAndNothingElseChanges) {
  const platform::RasterGlyph glyph = glyph_from_rows({"#.#", ".#."});
  auto frame = make_frame(5, 4, 32);
  fill(*frame, 0x11223344);
  draw_glyph_one_bit(*frame, glyph, {1, 1, 1, 0}, 0x80FF0000);
  const std::vector<std::uint32_t> expected = {
      0x11223344, 0x11223344, 0x11223344, 0x11223344, 0x11223344,
      0x11223344, 0x11223344, 0x80FF0000, 0x11223344, 0x80FF0000,
      0x11223344, 0x11223344, 0x11223344, 0x80FF0000, 0x11223344,
      0x11223344, 0x11223344, 0x11223344, 0x11223344, 0x11223344,
  };
  EXPECT_EQ(gfx::testing::pixels(*frame), expected);

  // An 8-bit frame takes the low byte; bits past the frame's edge are dropped.
  auto indexed = make_frame(2, 2, 8);
  draw_glyph_one_bit(*indexed, glyph, {0, 0, -1, 1}, 0x80FF0037);
  EXPECT_EQ(gfx::testing::pixels(*indexed), (std::vector<std::uint32_t>{0, 0, 0, 0x37}));
}

TEST(AntiAliasedRenderer, ChannelsMixInSquaredSpace) {
  struct Case {
    const char* what;
    int coverage;
    std::uint32_t colour;
    std::int32_t background;
    std::uint32_t pixel;  // the frame's own pixel before
    std::uint32_t expected;
  };
  const Case kCases[] = {
      // isqrt(255² × 32 / 64) = 180, not 127.
      {"half white on black", 32, 0xFFFFFFFF, 0, 0x12345678, 0x00B4B4B4},
      {"full", 64, 0xFFFFFFFF, 0, 0x12345678, 0x00FFFFFF},
      {"alpha 0x80 halves the weight", 64, 0x80FFFFFF, 0, 0, 0x00B4B4B4},
      {"alpha 0 counts as 255", 64, 0x00FFFFFF, 0, 0, 0x00FFFFFF},
      {"black on the frame's white", 32, 0xFF000000, -1, 0xFFFFFFFF, 0x00B4B4B4},
      {"darker text, the shift rounds down", 48, 0xFF646464, -1, 0xFFC8C8C8, 0x00848484},
      {"each channel alone", 48, 0xFF64C8FF, 0x00C86400, 0, 0x0084B4DC},
  };
  gfx::StartupTables tables;
  for (const Case& c : kCases) {
    auto frame = make_frame(1, 1, 32);
    gfx::testing::set(*frame, 0, 0, c.pixel);
    draw_glyph_anti_aliased(*frame, tables, block_of(c.coverage), {0, 0, 0, 0}, c.colour, c.background);
    EXPECT_EQ(at(*frame, 0, 0), c.expected) << c.what;
  }
  // An 8-bit frame mixes the low bytes: isqrt(64² + 1 × (255² − 64²) / 64) = 71.
  auto indexed = make_frame(1, 1, 8);
  gfx::testing::set(*indexed, 0, 0, 0x40);
  draw_glyph_anti_aliased(*indexed, tables, block_of(1), {0, 0, 0, 0}, 0xFF1234FF, -1);
  EXPECT_EQ(at(*indexed, 0, 0), 71u);
}

TEST(AntiAliasedRenderer, OffsetsInEighthsMoveTheBlockGrid) {
  struct Case {
    std::int32_t offset_x;
    std::vector<std::uint32_t> row;  // blue channel of the first row, white text on black
  };
  // Coverage 32 gives 180, 24 gives 156, 40 gives 201. Whole pixels are the offset divided
  // toward zero and the eighths its low three bits, so −3 lands in pixel 0 shifted by 5.
  const Case kCases[] = {
      {0, {255, 0, 0, 0}},
      {4, {180, 180, 0, 0}},
      {12, {0, 180, 180, 0}},
      {-3, {156, 201, 0, 0}},
  };
  gfx::StartupTables tables;
  for (const Case& c : kCases) {
    auto frame = make_frame(4, 1, 32);
    draw_glyph_anti_aliased(*frame, tables, solid_glyph(8, 8), {0, 0, c.offset_x, 0}, 0xFFFFFFFF, 0);
    std::vector<std::uint32_t> row;
    for (std::int32_t x = 0; x < 4; ++x) row.push_back(at(*frame, x, 0) & 0xFF);
    EXPECT_EQ(row, c.row) << c.offset_x;
  }
}

TEST(OutlineShape, TheStandardShapeIsThePixelInsideItsEightNeighbours) {
  const OutlineShape s = outline_shape(0xEAE00400);
  EXPECT_EQ(s.core, 0x0020);  // row 0, column 0
  EXPECT_EQ(s.edge, 0x0757);  // rows −1 to 1, columns −1 to 1, without the middle
  EXPECT_EQ(outline_shape(0x00010001).core, 0x8000);
  EXPECT_EQ(outline_shape(0x80000000).edge, 0x0001);
}

TEST(OutlinedRenderer, TheStandardShapeDrawsTheTextAndARingAroundIt) {
  auto frame = make_frame(5, 5, 32);
  fill(*frame, 0x11111111);
  gfx::StartupTables tables;
  // A full pixel at (2, 2): the text colour as given there, the border's colour with alpha 255
  // on the eight pixels around it (E = 64 mixes all the way), the rest untouched.
  draw_glyph_outlined(*frame, tables, solid_glyph(8, 8), {2, 2, 0, 0}, 0xFFFFFFFF, 0x000000FF, 0, 0xEAE00400);
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 5; ++x) {
      const bool ring = x >= 1 && x <= 3 && y >= 1 && y <= 3;
      const std::uint32_t expected = x == 2 && y == 2 ? 0xFFFFFFFF : ring ? 0xFF0000FF : 0x11111111;
      EXPECT_EQ(at(*frame, x, y), expected) << x << "," << y;
    }
}

TEST(OutlinedRenderer, CoreAndEdgeCoverageMix) {
  gfx::StartupTables tables;
  // Left pixel: its own top half is the core (C = 32), its neighbour's bottom half the
  // edge (E = 32); the right pixel the other way round. isqrt((32 × 255²) / 64) = 180.
  const platform::RasterGlyph glyph = glyph_from_rows({
      "########........", "########........", "########........", "########........",
      "........########", "........########", "........########", "........########",
  });
  auto frame = make_frame(2, 1, 32);
  draw_glyph_outlined(*frame, tables, glyph, {0, 0, 0, 0}, 0xFFFFFFFF, 0xFF000000, 0, 0xEAE00400);
  EXPECT_EQ(at(*frame, 0, 0), 0xFFB4B4B4u);
  EXPECT_EQ(at(*frame, 1, 0), 0xFFB4B4B4u);
  // An 8-bit frame: isqrt(64² + (32 × (255² − 64²) + 32 × (16² − 64²)) / 64) = 180.
  auto indexed = make_frame(2, 1, 8);
  gfx::testing::set(*indexed, 0, 0, 0x40);
  draw_glyph_outlined(*indexed, tables, glyph, {0, 0, 0, 0}, 0xFF0000FF, 0xFF000010, -1, 0xEAE00400);
  EXPECT_EQ(at(*indexed, 0, 0), 180u);
}

TEST(OutlinedRenderer, TheAreaReachesTwoPixelsRightAndBelowAndSharedCellsAreCore) {
  gfx::StartupTables tables;
  // Edge bit 15 (after reversal) is the cell two up and two left: the glyph at (1, 1) shows
  // its border at (3, 3).
  auto frame = make_frame(5, 5, 32);
  draw_glyph_outlined(*frame, tables, solid_glyph(8, 8), {1, 1, 0, 0}, 0xFFFFFFFF, 0xFF00FF00, 0, 0x00010400);
  EXPECT_EQ(at(*frame, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(at(*frame, 3, 3), 0xFF00FF00u);
  EXPECT_EQ(at(*frame, 2, 2), 0u);
  EXPECT_EQ(at(*frame, 4, 4), 0u);
  // The pixel itself in both masks is text, not border: with text alpha 0x80,
  // w = 64 × 128 / 255 = 32 and E = 0 give 180 on black.
  auto shared = make_frame(1, 1, 32);
  draw_glyph_outlined(*shared, tables, solid_glyph(8, 8), {0, 0, 0, 0}, 0x80FFFFFF, 0xFF000000, 0, 0x04000400);
  EXPECT_EQ(at(*shared, 0, 0), 0xFFB4B4B4u);
}

TEST(OutlinedRenderer, IntoAFrameWithAlphaOverItsOwnPixelsTheTextIsComposited) {
  gfx::StartupTables tables;
  const platform::RasterGlyph half = block_of(32);
  struct Case {
    const char* what;
    std::uint32_t under;
    std::int32_t background;
    std::uint32_t glyph_pixel, border_pixel;
  };
  const Case kCases[] = {
      // M = 0, O = 32: R = 127, U = 32385, X = 1013: channels isqrt(255² × 32 × 1013 / 32385),
      // alpha 127.
      {"over a clear pixel", 0x00000000, -1, 0x7FFFFFFF, 0x7F0000FF},
      {"over a half-covered pixel", 0x80204060, -1, 0xBFD0D3D7, 0xBF1225D7},
      // A background colour turns compositing off: the plain outline mix, alpha 255.
      {"with a background", 0x80204060, 0, 0xFFB4B4B4, 0xFF0000B4},
  };
  for (const Case& c : kCases) {
    auto frame = make_frame(2, 1, 32, 2);
    ASSERT_EQ(frame->has_alpha, 1);
    fill(*frame, c.under);
    draw_glyph_outlined(*frame, tables, half, {0, 0, 0, 0}, 0xFFFFFFFF, 0xFF0000FF, c.background, 0xEAE00400);
    EXPECT_EQ(at(*frame, 0, 0), c.glyph_pixel) << c.what;
    EXPECT_EQ(at(*frame, 1, 0), c.border_pixel) << c.what;
  }
  // C = 64 with a text alpha of 255 writes the text colour as given, even here.
  auto frame = make_frame(1, 1, 32, 2);
  draw_glyph_outlined(*frame, tables, solid_glyph(8, 8), {0, 0, 0, 0}, 0x00ABCDEF, 0xFF0000FF, -1, 0xEAE00400);
  EXPECT_EQ(at(*frame, 0, 0), 0x00ABCDEFu);
}

}  // namespace
}  // namespace kobu::screen

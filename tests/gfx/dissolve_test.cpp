/*
 * Checks the dissolve pattern and the two drawing calls that use it, shufull for filling and
 * shucopy for copying. dissolve_threshold gives a pixel offset a number from 0 to 255, and a call
 * touches just the pixels whose number lies in its range, lower end included and upper end not.
 * Running through adjoining ranges therefore completes the picture step by step.
 */
#include "gfx/dissolve.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::Drawing;
using testing::make_frame;
using testing::Point;
using testing::set;

TEST(DissolveThreshold, EachTileUsesThePermutationTimesAnOddNumber) {
  const StartupTables t;
  struct Case {
    std::int64_t r, c;
    std::uint32_t threshold;
  };
  // The multiplier is 1, 3, 5 or 7 for tiles (0, 0), (0, 1), (1, 0) and (1, 1), and the low byte
  // of the product is kept: 765 − 512 = 253.
  const Case kCases[] = {
      {0, 0, 255}, {0, 1, 21}, {0, 7, 207},
      {0, 16, 253},  // tile (0, 1): 3 × 255 = 765
      {16, 0, 251},  // tile (1, 0): 5 × 255 = 1275
      {16, 17, (7 * 21) & 255},
  };
  for (const Case& c : kCases) EXPECT_EQ(dissolve_threshold(t, c.r, c.c), c.threshold) << c.r << "," << c.c;
  for (std::int64_t tile_r : {0, 3}) {
    for (std::int64_t tile_c : {0, 5}) {
      // Multiplying by an odd number modulo 256 never maps two values to one, so a tile must still
      // hold all 256 thresholds.
      std::set<std::uint32_t> seen;
      for (std::int64_t r = 0; r < 16; ++r)
        for (std::int64_t c = 0; c < 16; ++c) seen.insert(dissolve_threshold(t, 16 * tile_r + r, 16 * tile_c + c));
      EXPECT_EQ(seen.size(), 256u);
    }
  }
}

TEST(Shufull, TwoHundredFiftySixStepsFillEveryPixelExactlyOnce) {
  Drawing d;
  auto f = make_frame(40, 20, 32);
  // Each step has its own colour, so this counts the pixels drawn in that step. A missed pixel
  // would leave the total below 800 and a repeated one would push it above.
  std::size_t written = 0;
  for (std::int32_t k = 0; k < 256; ++k) {
    shufull(d.ctx, *f, 0, 0, 40, 20, 0xFF000000u | (k + 1), k, k + 1);
    for (std::uint32_t v : testing::pixels(*f)) written += v == (0xFF000000u | (k + 1));
  }
  EXPECT_EQ(written, 40u * 20u);
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 40; ++x)
      ASSERT_EQ(at(*f, x, y), 0xFF000000u | (dissolve_threshold(d.tables, y, x) + 1)) << x << "," << y;
}

TEST(Shufull, EmptyRangesDrawNothingAndClippingShiftsThePattern) {
  Drawing d;
  auto f = make_frame(8, 2, 8);
  shufull(d.ctx, *f, 0, 0, 8, 2, 9, 10, 10);
  shufull(d.ctx, *f, 0, 0, 8, 2, 9, 200, 100);
  EXPECT_EQ(testing::pixels(*f), std::vector<std::uint32_t>(16, 0));
  // Cut at the left edge: frame column 0 is offset 0, threshold 255.
  shufull(d.ctx, *f, -3, 0, 10, 1, 9, 255, 256);
  EXPECT_EQ(testing::pixels(*f), (std::vector<std::uint32_t>{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d.marks().back(), (Point{7, 1}));
}

// The skip goes by the low byte of the colour, not by the index: index 1 is skipped when its
// palette entry ends in 0xFF. Into 32 bits an indexed pixel stores only that byte, so 0xFFAABBCC
// becomes 0x000000CC.
TEST(Shucopy, ByDepthsWithIndex255Skipped) {
  struct Case {
    std::int32_t src_bits, dst_bits;
    std::uint32_t source, palette, expected;
  };
  const Case kCases[] = {
      {32, 32, 0x12345678, 0, 0x12345678}, {8, 8, 0x42, 0, 0x42},
      {8, 8, 0xFF, 0, 0x77},               {8, 32, 1, 0xFFAABBCC, 0x000000CC},
      {8, 32, 1, 0x000000FF, 0x77777777},  {32, 8, 0x123456AB, 0, 0xAB},
      {32, 8, 0x000000FF, 0, 0x77},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(1, 1, c.src_bits);
    auto dst = make_frame(1, 1, c.dst_bits);
    src->palette[1] = c.palette;
    set(*src, 0, 0, c.source);
    set(*dst, 0, 0, 0x77777777);
    // Threshold of offset (0, 0) is 255.
    shucopy(d.ctx, *src, 0, 0, *dst, 0, 0, 1, 1, 255, 256);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.src_bits << " -> " << c.dst_bits << " " << std::hex << c.source;
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}}));
  }
}

TEST(Shucopy, OnlyPixelsInTheRange) {
  Drawing d;
  auto src = make_frame(2, 1, 32);
  testing::fill(*src, 0xABCDEF01);
  auto dst = make_frame(2, 1, 32);
  // Offset (0, 0) has threshold 255 and so stays 0.
  shucopy(d.ctx, *src, 0, 0, *dst, 0, 0, 2, 1, 21, 22);  // offset (0, 1) has threshold 21
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{0, 0xABCDEF01}));
}

}  // namespace
}  // namespace kobu::gfx

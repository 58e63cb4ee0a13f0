#include "gfx/rotated_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/gfx/transform_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::Drawing;
using testing::make_frame;
using testing::number;
using testing::numbered;
using testing::pixels;
using testing::Point;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Copyrot, AngleZeroReproducesTheRectangleWithAlphaZero) {
  struct Case {
    std::int32_t dst_bits;
    std::uint32_t (*expected)(std::int32_t x, std::int32_t y);
  };
  // Between 32-bit frames the word loses its alpha; into 8 bits the blend store of an
  // alpha-0 colour keeps the blue byte.
  const Case kCases[] = {
      {32, [](std::int32_t x, std::int32_t y) { return number(x, y, 0x7F000000) & 0x00FFFFFF; }},
      {8, [](std::int32_t x, std::int32_t y) { return number(x, y, 0x7F000000) & 0xFF; }},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = numbered(3, 2, 2, 0x7F000000);
    auto dst = make_frame(3, 2, c.dst_bits);
    copyrot(d.ctx, *src, 0, 0, 3, 2, *dst, 0, 0, 3, 2, 0.0f);
    for (std::int32_t y = 0; y < 2; ++y)
      for (std::int32_t x = 0; x < 3; ++x) EXPECT_EQ(at(*dst, x, y), c.expected(x, y)) << x << "," << y;
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {3, 2}}));
  }
}

TEST(Copyrot, QuarterTurnMapsEachPixelBackBySineAndCosine) {
  // S = sin(−π/2) = −1 and C rounds to a few 1e−8: m = −2048, o = 0. U = 2048 × i and
  // V = 4096 − 2048 × j, so destination (j, i) reads source (i, 2 − j); column 0 reads
  // row 2, outside the 2 × 2 source, and gets 0.
  Drawing d;
  auto src = numbered(2, 2);
  auto dst = make_frame(2, 2, 32);
  testing::fill(*dst, 0xFFFFFFFF);
  copyrot(d.ctx, *src, 0, 0, 2, 2, *dst, 0, 0, 2, 2, 1.5707964f);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0, number(0, 1) & 0xFFFFFF, 0, number(1, 1) & 0xFFFFFF}));
}

TEST(Copyrot, FractionsMixTheNeighbours) {
  // sx = 0.5 moves the reference point: U = 2048 × j − 512, so fx = (U >> 7) & 15 = 12
  // between columns j − 1 and j. Column 0 mixes 0 (outside) with 200: ⌊200 × 12 × 16 /
  // 256⌋ = 150; column 1 mixes 200 and 100: ⌊(200 × 4 + 100 × 12) × 16 / 256⌋ = 125.
  Drawing d;
  auto src = make_frame(2, 1, 32);
  testing::set(*src, 0, 0, 0x00C8C8C8);
  testing::set(*src, 1, 0, 0x00646464);
  auto dst = make_frame(2, 1, 32);
  copyrot(d.ctx, *src, 0.5f, 0, 2, 1, *dst, 0, 0, 2, 1, 0.0f);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x00969696, 0x007D7D7D}));
  // Other frames: 11-bit fractions, qx = 1536; ⌊(0 × 512 + 200 × 1536) / 2048⌋ = 150 and
  // ⌊(200 × 512 + 100 × 1536) / 2048⌋ = 125.
  auto indexed = make_frame(2, 1, 8);
  copyrot(d.ctx, *src, 0.5f, 0, 2, 1, *indexed, 0, 0, 2, 1, 0.0f);
  EXPECT_EQ(pixels(*indexed), (std::vector<std::uint32_t>{150, 125}));
}

TEST(Copyrot, NothingIsDrawnWithoutHeightButTheRectangleIsMarked) {
  Drawing d;
  auto src = numbered(2, 2);
  auto dst = make_frame(2, 2, 32);
  copyrot(d.ctx, *src, 0, 0, 2, 2, *dst, 1, 1, 2, 0, 0.0f);
  copyrot(d.ctx, *src, 0, 0, 2, 2, *dst, 0, 0, 2, -1, 0.0f);
  EXPECT_EQ(pixels(*dst), std::vector<std::uint32_t>(4, 0));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{1, 1}, {3, 1}, {0, 0}, {2, -1}}));
}

TEST(Copyrot, HostileArgumentsStayInsideTheFrames) {
  const float kReals[] = {0.0f, 1.0f, -1e30f, 1e30f, NAN, INFINITY, 3e9f};
  const std::int32_t kInts[][4] = {{0, 0, 3, 3}, {kMin, kMin, kMax, kMax}, {-1, -1, kMax, kMax}, {2, 2, 1, 1}};
  for (float r : kReals) {
    for (const auto& a : kInts) {
      Drawing d;
      auto src = numbered(3, 3);
      auto dst = make_frame(3, 3, 32);
      auto dst8 = make_frame(3, 3, 8);
      const auto before = testing::storage(*dst);
      const auto before8 = testing::storage(*dst8);
      copyrot(d.ctx, *src, r, -r, r * 3, 2, *dst, a[0], a[1], a[2], a[3], r);
      copyrot(d.ctx, *src, 1, 1, r, r, *dst8, a[0], a[1], a[2], a[3], 0.5f);
      EXPECT_TRUE(testing::slack_unchanged(*dst, before));
      EXPECT_TRUE(testing::slack_unchanged(*dst8, before8));
    }
  }
}

}  // namespace
}  // namespace kobu::gfx

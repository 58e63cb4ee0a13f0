#include "gfx/rotated_copies.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "gfx/pixel_stores.h"
#include "gfx/row_kernels.h"
#include "gfx/transform_arithmetic.h"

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

// The turned copy between 32-bit frames point by point, as the formula reads: the four
// neighbours (0 outside the source), 4-bit fractions, one division by 256 per channel.
void turned_point_by_point(const Frame& source, float sx, float sy, float sw, float sh, Frame& dest, std::int32_t dx,
                           std::int32_t dy, std::int32_t w, std::int32_t h, float angle) {
  const double s = static_cast<float>(std::sin(-static_cast<double>(angle)));
  const double c = static_cast<float>(std::cos(-static_cast<double>(angle)));
  const Wide m = trunc_int(2048.0 * s * sw / w), o = trunc_int(2048.0 * c * sh / h);
  const Wide u0 = trunc_int((2048.0 * sx + 2048.0 * sw) * 0.5 - 2048.0 * sx);
  const Wide v0 = trunc_int((2048.0 * sy + 2048.0 * sh) * 0.5 - 2048.0 * sy);
  const Wide hx = 1024 * (Wide{w} - dx), hy = 1024 * (Wide{h} - dy);
  for (std::int64_t i = 0; i < h; ++i) {
    if (dy + i < 0 || dy + i >= dest.height) continue;
    const Wide y = 2048 * Wide{i} - hy;
    for (std::int64_t j = 0; j < w; ++j) {
      if (dx + j < 0 || dx + j >= dest.width) continue;
      const auto u = static_cast<std::int64_t>(u0 - tdiv(m * y, Wide{2048}) - tdiv(o * hx, Wide{2048}) + Wide{j} * o);
      const auto v = static_cast<std::int64_t>(v0 + tdiv(o * y, Wide{2048}) - tdiv(m * hx, Wide{2048}) + Wide{j} * m);
      const std::int64_t x0 = u >> 11, y0 = v >> 11;
      const std::uint32_t fx = (u >> 7) & 15, fy = (v >> 7) & 15;
      const std::array<std::uint32_t, 4> p{read_colour(source, x0, y0), read_colour(source, x0 + 1, y0),
                                           read_colour(source, x0, y0 + 1), read_colour(source, x0 + 1, y0 + 1)};
      const std::uint32_t wt[4] = {(16 - fx) * (16 - fy), fx * (16 - fy), (16 - fx) * fy, fx * fy};
      std::uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8)
        out |= ((channel(p[0], shift) * wt[0] + channel(p[1], shift) * wt[1] + channel(p[2], shift) * wt[2] +
                 channel(p[3], shift) * wt[3]) /
                256)
               << shift;
      store32(pixel_address(dest, dx + j, dy + i), out);
    }
  }
}

// Random turns, scales and placements between 32-bit frames, the edges of the source and of
// the destination crossed in every direction: every set of row loops gives the picture of
// the formula point by point.
TEST(Copyrot, EveryRowLoopSetGivesTheFormulaPointByPoint) {
  std::vector<const RowKernels*> sets{&plain_row_kernels(), &sse2_row_kernels()};
  if (const RowKernels* avx2 = avx2_row_kernels()) sets.push_back(avx2);
  if (const RowKernels* avx512 = avx512_row_kernels()) sets.push_back(avx512);
  std::mt19937 rng(3030);
  const auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    const std::int32_t sw = 1 + static_cast<std::int32_t>(rng() % 60), sh = 1 + static_cast<std::int32_t>(rng() % 50);
    const std::int32_t dw = 1 + static_cast<std::int32_t>(rng() % 70), dh = 1 + static_cast<std::int32_t>(rng() % 40);
    auto src = numbered(sw, sh);
    const float fx = real(-4, 8), fy = real(-4, 8), fw = real(-80, 80), fh = real(-60, 60);
    const auto dx = static_cast<std::int32_t>(rng() % 20) - 10, dy = static_cast<std::int32_t>(rng() % 20) - 10;
    const auto w = static_cast<std::int32_t>(rng() % 90), h = static_cast<std::int32_t>(rng() % 60);
    const float angle = round % 5 == 0 ? 0.0f : real(-7, 7);
    auto want = make_frame(dw, dh, 32);
    if (w > 0 && h > 0) turned_point_by_point(*src, fx, fy, fw, fh, *want, dx, dy, w, h, angle);
    for (const RowKernels* set : sets) {
      Drawing d;
      d.ctx.kernels = set;
      auto got = make_frame(dw, dh, 32);
      copyrot(d.ctx, *src, fx, fy, fw, fh, *got, dx, dy, w, h, angle);
      ASSERT_EQ(pixels(*got), pixels(*want)) << set->name << " round " << round;
    }
  }
}

}  // namespace
}  // namespace kobu::gfx

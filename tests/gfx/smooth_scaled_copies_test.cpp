#include "gfx/smooth_scaled_copies.h"

#include <gtest/gtest.h>

#include "gfx/transform_arithmetic.h"

#include <cmath>
#include <limits>
#include <random>

#include "gfx/plain_copies.h"
#include "tests/gfx/transform_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::Drawing;
using testing::make_frame;
using testing::numbered;
using testing::pixels;
using testing::Point;
using testing::set;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Builds a frame one pixel high and as wide as the list, with values[x] at column x.
std::unique_ptr<Frame> row_of(std::int32_t bits, std::int32_t mode, const std::vector<std::uint32_t>& values) {
  auto f = make_frame(static_cast<std::int32_t>(values.size()), 1, bits, mode);
  for (std::size_t x = 0; x < values.size(); ++x) set(*f, static_cast<std::int32_t>(x), 0, values[x]);
  return f;
}

// Equal neighbours must mix back to the very same value, alpha 0x80 included, so a unit lost in
// the weights or in the square root would show in one of the 15 pixels.
TEST(Hzcopy, EnlargingAFlatColourKeepsItExactly) {
  Drawing d;
  auto src = make_frame(2, 2, 32, 2);
  testing::fill(*src, 0x80123456);
  auto dst = make_frame(5, 3, 32);
  hzcopy(d.ctx, *src, 0, 0, 2, 2, *dst, 0, 0, 5, 3);
  EXPECT_EQ(pixels(*dst), std::vector<std::uint32_t>(15, 0x80123456));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {5, 3}}));
}

TEST(Hzcopy, EnlargingMixesInGammaTwo) {
  // Black (alpha 0) beside white (alpha 255), doubled: offset 1 lies halfway, where
  // isqrt((65025 × 128) >> 8) = 180 and the alpha (255 × 128) >> 8 = 127. A 32-bit
  // destination extends the edge pixels outward; an 8-bit one reads 0 beyond them.
  struct Case {
    std::int32_t dst_bits;
    std::vector<std::uint32_t> expected;
  };
  // At offset 3 the position is 1.5, halfway between white and what lies beyond it. The extended
  // edge gives white again, while mixing with 0 gives 180, or 0xB4, as at offset 1.
  const Case kCases[] = {
      {32, {0x00000000, 0x7FB4B4B4, 0xFFFFFFFF, 0xFFFFFFFF}},
      {8, {0x00, 0xB4, 0xFF, 0xB4}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = row_of(32, 2, {0x00000000, 0xFFFFFFFF});
    auto dst = make_frame(4, 1, c.dst_bits);
    hzcopy(d.ctx, *src, 0, 0, 2, 1, *dst, 0, 0, 4, 1);
    EXPECT_EQ(pixels(*dst), c.expected) << c.dst_bits;
  }
}

TEST(Hzcopy, ReducingAveragesSquaresOverTheCoveredArea) {
  struct Case {
    const char* what;
    std::int32_t src_w, src_h, dst_bits, dw;
    std::vector<std::uint32_t> source, expected;
  };
  const std::uint32_t white = 0xFFFFFFFF;
  // Reducing does not always keep a flat colour. In the last case 21845 × 3 is 65535, one short of
  // 65536, so two columns of 255 average to 254.
  const Case kCases[] = {
      // Each row: W = 65536 / 2, ⌊32768 × 65025 / 65536⌋ = 32512; (2 × 32512) / 2 → 180.
      // Alpha ⌊32768 × 255 / 65536⌋ = 127 per row, (2 × 127) / 2 = 127.
      {"halved both ways", 2, 2, 32, 1, {white, 0, 0, white}, {0x7FB4B4B4}},
      {"halved into 8 bits", 2, 2, 8, 1, {white, 0, 0, white}, {0xB4}},
      // Three columns onto two: overlaps 2 + 1 and 1 + 2 units; W = 65536 / 3 = 21845.
      // ⌊21845 × 3 × 65025 / 65536⌋ = 65024 → 254; ⌊21845 × 65025 / 65536⌋ = 21674 → 147.
      {"three onto two", 3, 1, 32, 2, {0x000000FF, 0x000000FF, 0}, {0x000000FE, 0x00000093}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(c.src_w, c.src_h, 32, 2);
    // The source list is read row by row: with width 2, entry 3 goes to column 1, row 1.
    for (std::int32_t i = 0; i < c.src_w * c.src_h; ++i) set(*src, i % c.src_w, i / c.src_w, c.source[i]);
    auto dst = make_frame(c.dw, 1, c.dst_bits);
    hzcopy(d.ctx, *src, 0, 0, c.src_w, c.src_h, *dst, 0, 0, c.dw, 1);
    EXPECT_EQ(pixels(*dst), c.expected) << c.what;
  }
}

// As with the unsmoothed copies, a mirrored row counts down from sx + sw: −1 + 2 = 1, then 0. The
// sizes are equal, so both pixels arrive exactly.
TEST(Hzcopy, NegativeWidthMirrorsAndOnlyTheDestinationClips) {
  Drawing d;
  auto src = row_of(32, 0, {0x00102030, 0x00405060});
  auto dst = make_frame(2, 1, 32);
  hzcopy(d.ctx, *src, -1, 0, 2, 1, *dst, 2, 0, -2, 1);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x00405060, 0x00102030}));
  // Halving from x −1: the one visible pixel covers source columns 2 and 3, both outside,
  // so it averages nothing.
  hzcopy(d.ctx, *src, 0, 0, 4, 1, *dst, -1, 0, 2, 1);
  // Column 1 lies beyond the second copy, which ends at x = 1, and keeps its pixel from the first.
  // An average over nothing stores 0 and does not leave the old pixel.
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0, 0x00102030}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {2, 1}, {-1, 0}, {1, 1}}));
}

// With no fraction in sx and sy there is nothing to mix, so gamma 2.2 has no effect and the source
// alpha survives. The two copies must also clip alike, here for a row above the source and a
// column right of it, and mark the same corners.
TEST(Hqcopy, AnIntegralCornerIsACopy) {
  Drawing a, b;
  auto src = numbered(3, 2, 2, 0x80000000);
  auto by_hq = make_frame(3, 2, 32, 2);
  auto by_copy = make_frame(3, 2, 32, 2);
  hqcopy(a.ctx, *src, 1.0f, -1.0f, *by_hq, 0, 0, 3, 3, 2.2f);
  copy(b.ctx, *src, 1, -1, *by_copy, 0, 0, 3, 3);
  EXPECT_EQ(pixels(*by_hq), pixels(*by_copy));
  EXPECT_EQ(a.marks(), b.marks());
}

TEST(Hqcopy, MixesThroughTheGammaTables) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> source, expected;
    float gamma;
  };
  // Each half is truncated before the sum. For the second pixel's blue, 0x71 gives 56 and 0xFF
  // gives 127, together 183 or 0xB7.
  const Case kCases[] = {
      // Gamma 1, fx = 0.5: each channel trunc(a / 2) + trunc(b / 2), alpha 0. The width is
      // cut to source width − ceil(sx) = 2, so the last pixel stays.
      {"gamma 1", {0xFF102030, 0xFF305071, 0xFFFFFFFF}, {0x00203850, 0x0097A7B7, 0x11111111}, 1.0f},
      // Gamma 2: T10[255] = 127, G[127] = trunc(255 × sqrt(127 / 255)) = 179.
      {"gamma 2", {0x00000000, 0x00FFFFFF, 0}, {0x00B3B3B3, 0x00B3B3B3, 0x11111111}, 2.0f},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = row_of(32, 0, c.source);
    auto dst = make_frame(3, 1, 32);
    testing::fill(*dst, 0x11111111);
    hqcopy(d.ctx, *src, 0.5f, 0.0f, *dst, 0, 0, 3, 1, c.gamma);
    EXPECT_EQ(pixels(*dst), c.expected) << c.what;
    // The mark follows the width after the cut, 3 − ceil(0.5) = 2, and not the 3 that was asked
    // for.
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {2, 1}})) << c.what;
  }
}

// Rows above the source are not drawn as black: the destination start moves down and the rows
// before it stay untouched, as 0x11111111 in row 0 shows.
TEST(Hqcopy, ASourceAboveTheFrameMovesTheRowsDownAndStopsAtTheBottom) {
  Drawing d;
  auto src = make_frame(3, 3, 32);
  testing::fill(*src, 0xFF646464);
  auto dst = make_frame(2, 3, 32);
  testing::fill(*dst, 0x11111111);
  // sy = −0.5: the source row starts at 0 and the first destination row is 1; the height
  // 4 − 1 is cut to the two rows left below it. Four quarters of trunc(100 / 4) = 25 each.
  hqcopy(d.ctx, *src, 0.5f, -0.5f, *dst, 0, 0, 2, 4, 1.0f);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x11111111, 0x11111111, 0x00646464, 0x00646464, 0x00646464,
                                                      0x00646464}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 1}, {2, 3}}));
  // Only 32-bit destinations are written.
  auto indexed = make_frame(2, 1, 8);
  hqcopy(d.ctx, *src, 0.5f, 0.0f, *indexed, 0, 0, 2, 1, 1.0f);
  EXPECT_EQ(pixels(*indexed), (std::vector<std::uint32_t>{0, 0}));
}

TEST(SmoothScaledCopies, HostileArgumentsStayInsideTheFrames) {
  const std::int32_t kArgs[][8] = {
      {kMin, kMin, kMax, kMax, kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin, kMax, kMax, kMin, kMin},
      {0, 0, kMin, kMin, 0, 0, kMax, kMax},             {-1, -1, kMax, kMax, 2, 2, kMin, kMin},
      {0, 0, 3, 0, 0, 0, 3, 3},                         {1, 1, kMax, kMax, -1, -1, 2, 2},
      {0, 0, 1, kMin, 0, 0, 3, 3},                      {0, 0, kMax, -5, 0, 0, 1, 3},
  };
  // C++ leaves converting NaN, infinity or 1e30 to a 32-bit integer undefined, so such values have
  // to be caught before they become coordinates. NaN also fails every ordered comparison.
  const float kReals[] = {0.5f, -1e30f, 1e30f, NAN, INFINITY, -0.25f};
  for (const auto& a : kArgs) {
    Drawing d;
    auto src = numbered(3, 3, 2, 0x80000000);
    auto dst = make_frame(3, 3, 32);
    auto dst8 = make_frame(3, 3, 8);
    const auto before = testing::storage(*dst);
    const auto before8 = testing::storage(*dst8);
    hzcopy(d.ctx, *src, a[0], a[1], a[2], a[3], *dst, a[4], a[5], a[6], a[7]);
    hzcopy(d.ctx, *src, a[0], a[1], a[2], a[3], *dst8, a[4], a[5], a[6], a[7]);
    for (float r : kReals) {
      // Each value serves as a corner coordinate and as the gamma, the second call with the sign
      // turned, so zero-crossing and non-finite gammas reach the tables too.
      hqcopy(d.ctx, *src, r, 0.5f, *dst, a[4], a[5], a[6], a[7], r);
      hqcopy(d.ctx, *src, 0.5f, r, *dst, a[0], a[1], a[2], a[3], -r);
    }
    EXPECT_TRUE(testing::slack_unchanged(*dst, before));
    EXPECT_TRUE(testing::slack_unchanged(*dst8, before8));
  }
}

// The in-place read of a 32-bit source against the read through the colours, pixel by
// pixel: an 8-bit picture and a 32-bit one of the same colours (its palette's), random
// corners, gammas (below 0, 0 and above), offsets and sizes clipped at every edge.
TEST(Hqcopy, InPlaceReadsGiveThePixelByPixelBytes) {
  std::mt19937 rng(40);
  const auto between = [&](int lo, int hi) { return lo + static_cast<std::int32_t>(rng() % (hi - lo + 1)); };
  const float kGammas[] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, 2.2f};
  for (int round = 0; round < 600; ++round) {
    auto indexed = make_frame(between(1, 30), between(1, 20), 8);
    auto wide = make_frame(indexed->width, indexed->height, 32);
    for (std::uint32_t i = 0; i < 256; ++i) indexed->palette[i] = static_cast<std::uint32_t>(rng());
    for (std::int32_t y = 0; y < wide->height; ++y)
      for (std::int32_t x = 0; x < wide->width; ++x) {
        const auto index = static_cast<std::uint32_t>(rng() % 256);
        set(*indexed, x, y, index);
        set(*wide, x, y, indexed->palette[index]);
      }
    auto fast = make_frame(between(1, 30), between(1, 20), 32);
    auto slow = make_frame(fast->width, fast->height, 32);
    // An integral corner is a plain copy, which treats the two depths apart.
    float sx = static_cast<float>(between(-40, 120)) / 4.0f;
    const float sy = static_cast<float>(between(-40, 80)) / 4.0f;
    if (sx == std::floor(sx) && sy == std::floor(sy)) sx += 0.25f;
    const std::int32_t dx = between(-5, 5), dy = between(-5, 5), w = between(0, 35), h = between(0, 25);
    const float gamma = kGammas[rng() % 6];
    Drawing a, b;
    hqcopy(a.ctx, *wide, sx, sy, *fast, dx, dy, w, h, gamma);
    hqcopy(b.ctx, *indexed, sx, sy, *slow, dx, dy, w, h, gamma);
    ASSERT_EQ(testing::pixels(*fast), testing::pixels(*slow))
        << "round " << round << " corner " << sx << "," << sy << " gamma " << gamma;
  }
}

// The divisions of the reducing average: quotients of every size by divisors of every size,
// exact multiples and their neighbours, against the division instruction.
TEST(ExactDivider, GivesTheQuotientOfEveryKindOfPair) {
  std::mt19937_64 rng(11);
  const std::uint64_t kDivisors[] = {1, 2, 3, 7, 255, 256, 768, 65535, 65536, 2147483647, 4294967295u,
                                     (std::uint64_t{1} << 62) + 1, (std::uint64_t{1} << 63) - 1};
  for (const std::uint64_t d : kDivisors) {
    const ExactDivider divide(d);
    for (int round = 0; round < 20000; ++round) {
      const std::uint64_t q = rng() >> (rng() % 64);
      const std::uint64_t x = round % 3 == 0 ? (rng() >> 1) : q * d + (round % 3 == 1 ? 0 : d - 1);
      if (x >> 63 || (d != 0 && x / d != q && round % 3 != 0)) continue;  // beyond the range or wrapped
      ASSERT_EQ(divide(x), x / d) << x << " / " << d;
    }
    ASSERT_EQ(divide(0), 0u);
    ASSERT_EQ(divide((std::uint64_t{1} << 63) - 1), ((std::uint64_t{1} << 63) - 1) / d);
  }
}

// The row loops against the pixel by pixel walk: random pictures (random alpha, a fifth
// of them flat so that the equal-neighbour shortcut occurs), random sizes either way,
// mirrored and clipped, into 32-bit and 8-bit destinations, every pixel the same.
TEST(Hzcopy, RowLoopsGiveThePixelByPixelBytes) {
  std::mt19937 rng(30);
  const auto random_size = [&](std::int32_t limit) { return static_cast<std::int32_t>(rng() % limit) + 1; };
  for (int round = 0; round < 600; ++round) {
    auto src = make_frame(random_size(40), random_size(30), 32, 2);
    for (std::int32_t y = 0; y < src->height; ++y)
      for (std::int32_t x = 0; x < src->width; ++x)
        set(*src, x, y, rng() % 5 == 0 ? 0x80406080u : static_cast<std::uint32_t>(rng()));
    const std::int32_t bits = round % 4 == 3 ? 8 : 32;
    auto fast = make_frame(random_size(50), random_size(40), bits);
    auto slow = make_frame(fast->width, fast->height, bits);
    const auto sign = [&] { return rng() % 4 == 0 ? -1 : 1; };
    const std::int32_t sx = static_cast<std::int32_t>(rng() % 9) - 4, sy = static_cast<std::int32_t>(rng() % 9) - 4;
    const std::int32_t sw = sign() * random_size(60), sh = sign() * random_size(45);
    const std::int32_t dx = static_cast<std::int32_t>(rng() % 21) - 10, dy = static_cast<std::int32_t>(rng() % 21) - 10;
    const std::int32_t dw = sign() * random_size(60), dh = sign() * random_size(45);
    Drawing a, b;
    hzcopy(a.ctx, *src, sx, sy, sw, sh, *fast, dx, dy, dw, dh);
    hzcopy_by_pixel(b.ctx, *src, sx, sy, sw, sh, *slow, dx, dy, dw, dh);
    // Pixel by pixel, not the storage blocks: where the pixels start in their block
    // follows the allocator's alignment, which is not the same everywhere (the web build).
    ASSERT_EQ(testing::pixels(*fast), testing::pixels(*slow))
        << "round " << round << " source " << sx << "," << sy << " " << sw << "x" << sh << " dest " << dx << ","
        << dy << " " << dw << "x" << dh << " bits " << bits;
    EXPECT_EQ(a.marks(), b.marks());
  }
}

}  // namespace
}  // namespace kobu::gfx

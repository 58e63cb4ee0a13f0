#include "gfx/triangle_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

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
using testing::set;

TEST(Copytrans, ARightTriangleMapsOntoItselfRowByRow) {
  // Vertices (0, 0), (4, 0), (0, 4): row y spans columns 0 .. 3 − y, and row 4 is a single
  // point (xl = xr = 0), which is empty.
  Drawing d;
  auto src = numbered(5, 5);
  auto dst = make_frame(5, 5, 32);
  copytrans(d.ctx, *src, 0, 0, 4, 0, 0, 4, *dst, 0, 0, 4, 0, 0, 4);
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(at(*dst, x, y), x <= 3 - y ? number(x, y) : 0) << x << "," << y;
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {4, 0}, {0, 4}}));
}

TEST(Copytrans, VerticesSortByYAndSpansClipAtTheLeftEdge) {
  // The same triangle given from the bottom vertex and moved 2 columns left: the source
  // steps on by du = 65536 for each column cut at the destination's edge.
  Drawing d;
  auto src = numbered(5, 5);
  auto dst = make_frame(5, 5, 32);
  copytrans(d.ctx, *src, 0, 4, 4, 0, 0, 0, *dst, -2, 4, 2, 0, -2, 0);
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 5; ++x)
      EXPECT_EQ(at(*dst, x, y), x <= 1 - y ? number(x + 2, y) : 0) << x << "," << y;
  EXPECT_EQ(d.marks(), (std::vector<Point>{{2, 0}, {-2, 0}, {-2, 4}}));
}

TEST(Copytrans, AllVerticesOnOneRow) {
  // On a row that is not an integer nothing is drawn. On an integral row both edge points
  // are vertex 3, so only a fractional x3 gives a one-pixel span, from vertex 3's texel.
  struct Case {
    float y, x3;
    std::vector<std::uint32_t> row1;
  };
  const Case kCases[] = {
      {1.5f, 3.5f, {0, 0, 0, 0}},
      {1.0f, 3.0f, {0, 0, 0, 0}},
      {1.0f, 3.5f, {0, 0, 0, number(2, 1)}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = numbered(3, 3);
    auto dst = make_frame(4, 3, 32);
    copytrans(d.ctx, *src, 0, 0, 1, 0, 2.5f, 1.5f, *dst, 0, c.y, 2, c.y, c.x3, c.y);
    EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0, 0, 0, 0, c.row1[0], c.row1[1], c.row1[2], c.row1[3], 0,
                                                        0, 0, 0}))
        << c.y << " " << c.x3;
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 1}, {2, 1}, {static_cast<std::int32_t>(c.x3), 1}}));
  }
}

// A one-pixel triangle at (0, 0) taking source pixel (0, 0): all vertices on row 0, x3 = 0.5.
void copy_one_texel(const DrawContext& ctx, Frame& source, Frame& dest) {
  copytrans(ctx, source, 0, 0, 0, 0, 0.5f, 0.5f, dest, 0, 0, 0, 0, 0.5f, 0);
}

TEST(Copytrans, SpanKindsByTheFrames) {
  struct Case {
    const char* what;
    std::int32_t src_bits, src_mode, dst_bits;
    std::uint32_t source, dest, expected;
  };
  const Case kCases[] = {
      {"alpha 255 copies the word", 32, 2, 32, 0xFF123456, 0x000000FF, 0xFF123456},
      {"alpha 0 leaves the pixel", 32, 2, 32, 0x00123456, 0x000000FF, 0x000000FF},
      // 0 + ⌊255 × 128 / 256⌋ = 127 and 255 + ⌊−255 × 128 / 256⌋ = 127; alpha 255.
      {"other alphas blend by 256ths", 32, 2, 32, 0x80FF0000, 0x000000FF, 0xFF7F007F},
      {"no source alpha copies the word", 32, 0, 32, 0x80FF0000, 0x000000FF, 0x80FF0000},
      {"8-bit source stores its colour", 8, 0, 32, 5, 0x000000FF, 0x00ABCDEF},
      {"8-bit destination gets the low byte", 32, 2, 8, 0x80FF0012, 0x33, 0x12},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(1, 1, c.src_bits, c.src_mode);
    src->palette[5] = 0x00ABCDEF;
    auto dst = make_frame(1, 1, c.dst_bits);
    set(*src, 0, 0, c.source);
    set(*dst, 0, 0, c.dest);
    copy_one_texel(d.ctx, *src, *dst);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.what;
  }
}

TEST(CopytransAdd, AddsTheSourceByItsAlphaAndKeepsThePixelAlpha) {
  struct Case {
    std::int32_t alpha;
    std::uint32_t source, dest, expected;
  };
  const Case kCases[] = {
      // Red: 32 + 255 × 128 / 255 = 160, (128 × 160 + 32 × 127) / 255 = 96; green: 64 + 64
      // = 128, (128 × 128 + 64 × 127) / 255 = 96; blue: 96 stays 96.
      {128, 0x80FF8000, 0x7F204060, 0x7F606060},
      // Opacity 255 adds the whole source: 200 + 255 caps at 255.
      {255, 0xFFFF0000, 0x00C80A0A, 0x00FF0A0A},
      // Opacity 0 keeps the destination's channels.
      {0, 0xFFFFFFFF, 0x00102030, 0x00102030},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(1, 1, 32, 2);
    auto dst = make_frame(1, 1, 32);
    set(*src, 0, 0, c.source);
    set(*dst, 0, 0, c.dest);
    copytrans_add(d.ctx, *src, 0, 0, 0, 0, 0.5f, 0.5f, *dst, 0, 0, 0, 0, 0.5f, 0, c.alpha);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.alpha;
    // Each drawn point is marked twice by pset, then the vertices.
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  }
}

// Every source alpha and channel over 64 destination pixels at strengths from 0 to 255:
// a one-colour source drawn over a whole random destination, each pixel against the
// formula (A × (p + v × s_a / 255) + p × (255 − A)) / 255 up to 255, the pixel's alpha kept.
TEST(CopytransAdd, EveryPixelIsTheFormulaForEveryAlphaChannelAndStrength) {
  std::mt19937 rng(5);
  for (const std::int32_t strength : {0, 1, 77, 128, 254, 255}) {
    for (std::uint32_t sa = 0; sa < 256; sa += 5) {
      for (std::uint32_t v = 0; v < 256; v += 3) {
        Drawing d;
        auto src = make_frame(2, 2, 32, 2);
        auto dst = make_frame(8, 8, 32);
        const std::uint32_t colour = sa << 24 | v << 16 | (255 - v) << 8 | (v * 7 & 0xFF);
        for (std::int32_t y = 0; y < 2; ++y)
          for (std::int32_t x = 0; x < 2; ++x) set(*src, x, y, colour);
        std::vector<std::uint32_t> before;
        for (std::int32_t y = 0; y < 8; ++y)
          for (std::int32_t x = 0; x < 8; ++x) set(*dst, x, y, static_cast<std::uint32_t>(rng()));
        before = pixels(*dst);
        copytrans_add(d.ctx, *src, 0, 0, 2, 0, 0, 2, *dst, 0, 0, 8, 0, 0, 8, strength);
        copytrans_add(d.ctx, *src, 2, 0, 2, 2, 0, 2, *dst, 8, 0, 8, 8, 0, 8, strength);
        const std::vector<std::uint32_t> after = pixels(*dst);
        for (std::size_t i = 0; i < after.size(); ++i) {
          std::uint32_t want = before[i] & 0xFF000000;
          for (int shift = 0; shift <= 16; shift += 8) {
            const auto a = static_cast<std::uint32_t>(strength);
            const std::uint32_t p = (before[i] >> shift) & 0xFF, c = (colour >> shift) & 0xFF;
            want |= std::min((a * (p + c * sa / 255) + p * (255 - a)) / 255, 255u) << shift;
          }
          ASSERT_EQ(after[i], want) << "pixel " << i << " strength " << strength << " colour " << colour;
        }
      }
    }
  }
}

TEST(TriangleCopies, HostileVerticesStayInsideTheFrames) {
  const float kReals[] = {0.0f, 2.5f, -1e30f, 1e30f, NAN, INFINITY, -INFINITY, 3e9f, -7.25f};
  for (float a : kReals) {
    for (float b : kReals) {
      Drawing d;
      auto src = numbered(3, 3, 2, 0x80000000);
      auto dst = make_frame(3, 3, 32);
      auto dst8 = make_frame(3, 3, 8);
      const auto before = testing::storage(*dst);
      const auto before8 = testing::storage(*dst8);
      copytrans(d.ctx, *src, a, b, b, a, 1, 1, *dst, a, 0, b, 2, 1, a);
      copytrans(d.ctx, *src, 0, 0, 3, 0, 0, 3, *dst8, a, b, b, a, 2, 2);
      copytrans_add(d.ctx, *src, a, a, b, b, 2, 0, *dst, 0, a, 2, b, a, 2, 300);
      EXPECT_TRUE(testing::slack_unchanged(*dst, before));
      EXPECT_TRUE(testing::slack_unchanged(*dst8, before8));
    }
  }
}

}  // namespace
}  // namespace kobu::gfx

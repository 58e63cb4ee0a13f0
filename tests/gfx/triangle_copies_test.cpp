#include "gfx/triangle_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "gfx/row_kernels.h"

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

// The row loops against the pixel by pixel walk, in every instruction set: random pictures
// (alpha bytes 0, 255 or between, in runs), random triangles within, across and beyond
// both frames, copytrans and copytrans_add (at strengths inside and outside 0..255), every
// pixel and mark the same.
TEST(TriangleCopies, RowLoopsGiveThePixelByPixelBytes) {
  std::vector<const RowKernels*> sets{&plain_row_kernels(), &sse2_row_kernels()};
  if (const RowKernels* avx2 = avx2_row_kernels()) sets.push_back(avx2);
  if (const RowKernels* avx512 = avx512_row_kernels()) sets.push_back(avx512);
  std::mt19937 rng(31);
  const auto size = [&](std::int32_t limit) { return static_cast<std::int32_t>(rng() % limit) + 1; };
  // Mostly within the frame, a quarter beyond its edges, some on whole pixels.
  const auto coordinate = [&](std::int32_t extent) {
    const float v = static_cast<float>(rng() % 1000) / 1000.0f * static_cast<float>(extent + 20) - 10.0f;
    return rng() % 4 == 0 ? std::floor(v) : v;
  };
  const auto random_pixels = [&](Frame& f) {
    std::uint32_t kind = 0;
    for (std::int32_t y = 0; y < f.height; ++y)
      for (std::int32_t x = 0; x < f.width; ++x) {
        if (rng() % 8 == 0) kind = rng() % 3;
        const auto v = static_cast<std::uint32_t>(rng());
        set(f, x, y, kind == 0 ? v & 0x00FFFFFF : kind == 1 ? v | 0xFF000000 : v);
      }
  };
  StartupTables tables;
  BlendDeltaTable blend;
  for (int round = 0; round < 4000; ++round) {
    const RowKernels* kernels = sets[static_cast<std::size_t>(round) % sets.size()];
    auto src = make_frame(size(40), size(30), 32, rng() % 3 == 0 ? 0 : 2);
    random_pixels(*src);
    auto fast = make_frame(size(50), size(40), 32, rng() % 2 == 0 ? 0 : 2);
    random_pixels(*fast);
    auto slow = make_frame(fast->width, fast->height, 32, fast->has_alpha ? 2 : 0);
    for (std::int32_t y = 0; y < fast->height; ++y)
      for (std::int32_t x = 0; x < fast->width; ++x) set(*slow, x, y, at(*fast, x, y));
    // A quarter of the triangles map whole pixels onto whole pixels, shifted (and mirrored)
    // across the source's edges, so that points fall exactly on them.
    float st[6], dt[6];
    const bool whole = round % 4 == 0;
    const float shift_x = static_cast<float>(rng() % 41) - 10.0f, shift_y = static_cast<float>(rng() % 41) - 10.0f;
    const float turn_x = rng() % 2 == 0 ? 1.0f : -1.0f, turn_y = rng() % 2 == 0 ? 1.0f : -1.0f;
    for (int k = 0; k < 6; k += 2) {
      dt[k] = coordinate(fast->width);
      dt[k + 1] = coordinate(fast->height);
      st[k] = coordinate(src->width);
      st[k + 1] = coordinate(src->height);
      if (whole) {
        dt[k] = std::floor(dt[k]);
        dt[k + 1] = std::floor(dt[k + 1]);
        st[k] = turn_x * dt[k] + shift_x;
        st[k + 1] = turn_y * dt[k + 1] + shift_y;
      }
    }
    const std::int32_t strength = rng() % 8 == 0 ? 300 : static_cast<std::int32_t>(rng() % 256);
    const bool add = round % 2 == 1;
    DrawContext a{tables, blend, nullptr, kernels}, b{tables, blend, nullptr, &plain_row_kernels()};
    if (add) {
      copytrans_add(a, *src, st[0], st[1], st[2], st[3], st[4], st[5], *fast, dt[0], dt[1], dt[2], dt[3], dt[4],
                    dt[5], strength);
      copytrans_add_by_pixel(b, *src, st[0], st[1], st[2], st[3], st[4], st[5], *slow, dt[0], dt[1], dt[2], dt[3],
                             dt[4], dt[5], strength);
    } else {
      copytrans(a, *src, st[0], st[1], st[2], st[3], st[4], st[5], *fast, dt[0], dt[1], dt[2], dt[3], dt[4], dt[5]);
      copytrans_by_pixel(b, *src, st[0], st[1], st[2], st[3], st[4], st[5], *slow, dt[0], dt[1], dt[2], dt[3],
                         dt[4], dt[5]);
    }
    ASSERT_EQ(pixels(*fast), pixels(*slow)) << "round " << round << " " << kernels->name << (add ? " add" : "");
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

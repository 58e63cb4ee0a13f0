#include "gfx/quad_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/gfx/transform_testing.h"

namespace kobu::gfx {
namespace {

using testing::Drawing;
using testing::make_frame;
using testing::number;
using testing::numbered;
using testing::pixels;
using testing::Point;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Corners {
  float x1, y1, x2, y2, x3, y3, x4, y4;
};

TEST(Copytrape, LevelTopAndBottomEdges) {
  struct Case {
    const char* what;
    std::int32_t sl, st, sr, sb;
    Corners c;
    std::vector<std::uint32_t> dest;  // 4 × 3, rows from the top; 0 = not drawn
  };
  const auto n = [](std::int32_t x, std::int32_t y) { return number(x, y); };
  const Case kCases[] = {
      {"the source corners onto the same corners", 0, 0, 3, 1, {0, 0, 3, 0, 0, 1, 3, 1},
       {n(0, 0), n(1, 0), n(2, 0), n(3, 0), n(0, 1), n(1, 1), n(2, 1), n(3, 1), 0, 0, 0, 0}},
      // Top below bottom: rows rb .. ra with n = −1, so row 0 takes source row sb.
      {"upside down", 0, 0, 3, 1, {0, 1, 3, 1, 0, 0, 3, 0},
       {n(0, 1), n(1, 1), n(2, 1), n(3, 1), n(0, 0), n(1, 0), n(2, 0), n(3, 0), 0, 0, 0, 0}},
      // Row 1: J = ceil(0.5) = 1, K = floor(2.5) = 2, L = 3 × 65536: columns 0 and 3.
      {"narrowing to the bottom", 0, 0, 3, 0, {0, 0, 3, 0, 1, 2, 2, 2},
       {n(0, 0), n(1, 0), n(2, 0), n(3, 0), 0, n(0, 0), n(3, 0), 0, 0, n(0, 0), n(3, 0), 0}},
      // J = −2: the first drawn column starts at M = tdiv(2 × 3, 3) << 16.
      {"cut at the left edge", 0, 0, 3, 0, {-2, 0, 1, 0, -2, 1, 1, 1},
       {n(2, 0), n(3, 0), 0, 0, n(2, 0), n(3, 0), 0, 0, 0, 0, 0, 0}},
      {"right end left of the left end", 0, 0, 3, 1, {3, 0, 0, 0, 3, 1, 0, 1}, std::vector<std::uint32_t>(12, 0)},
      // rb = ra: one row, from the top edge and source row st.
      {"zero height", 0, 1, 3, 2, {0, 1, 3, 1, 0, 1, 3, 1},
       {0, 0, 0, 0, n(0, 1), n(1, 1), n(2, 1), n(3, 1), 0, 0, 0, 0}},
      // K = J: one column, source column sl.
      {"zero width", 2, 0, 3, 1, {1, 0, 1, 0, 1, 1, 1, 1}, {0, n(2, 0), 0, 0, 0, n(2, 1), 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = numbered(4, 3);
    auto dst = make_frame(4, 3, 32);
    copytrape(d.ctx, *src, c.sl, c.st, c.sr, c.sb, *dst, c.c.x1, c.c.y1, c.c.x2, c.c.y2, c.c.x3, c.c.y3, c.c.x4,
              c.c.y4);
    EXPECT_EQ(pixels(*dst), c.dest) << c.what;
    const auto t = [](float v) { return static_cast<std::int32_t>(v); };
    EXPECT_EQ(d.marks(), (std::vector<Point>{{t(c.c.x1), t(c.c.y1)}, {t(c.c.x2), t(c.c.y2)}, {t(c.c.x3), t(c.c.y3)},
                                             {t(c.c.x4), t(c.c.y4)}}))
        << c.what;
  }
}

TEST(Copytrape, UprightSideEdgesFollowTheQuadraticRowRule) {
  // Corners (0, 0), (3, 1), (0, 3), (3, 3), flat at the left edge: K = 0, J = 3, Q = 3,
  // S = 21845, Y1 = 0, Y2 = 3 × 21845 = 65535, Y3 = Y4 = 196608. Row i: left = i, right =
  // tdiv((65536 i − 65535) × 3, 131073), c = tdiv((right − left) × 65536, 9); columns
  // tdiv(x × 3 × 21845, 65536) = 0, 0, 1, 2. Row 0 ends at the top edge's crossing, 0.
  Drawing d;
  auto src = numbered(4, 4);
  auto dst = make_frame(4, 4, 32);
  copytrape(d.ctx, *src, 0, 0, 3, 3, *dst, 0, 0, 3, 1, 0, 3, 3, 3);
  const auto n = [](std::int32_t x, std::int32_t y) { return number(x, y); };
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{n(0, 0), 0, 0, 0,                    //
                                                      n(0, 1), n(0, 1), n(1, 0), n(2, 0),  //
                                                      n(0, 2), n(0, 2), n(1, 1), n(2, 1),  //
                                                      n(0, 3), n(0, 3), n(1, 3), n(2, 3)}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {3, 1}, {0, 3}, {3, 3}}));
}

TEST(Copytrape, AQuadrilateralOfNeitherFormIsNotDrawnNorMarked) {
  Drawing d;
  auto src = numbered(2, 2);
  auto dst = make_frame(2, 2, 32);
  copytrape(d.ctx, *src, 0, 0, 1, 1, *dst, 0, 0, 1, 0.5f, 0.5f, 1, 1, 1);
  EXPECT_EQ(pixels(*dst), std::vector<std::uint32_t>(4, 0));
  EXPECT_TRUE(d.marks().empty());
}

TEST(Copytrape, HostileCornersStayInsideTheFrames) {
  const float kReals[] = {0.0f, 1.5f, -1e30f, 1e30f, NAN, INFINITY, 3e9f};
  const std::int32_t kRects[][4] = {{0, 0, 3, 3}, {kMin, kMin, kMax, kMax}, {kMax, 0, kMin, 5}, {-5, -5, -1, -1}};
  for (float a : kReals) {
    for (const auto& s : kRects) {
      Drawing d;
      auto src = numbered(3, 3);
      auto dst = make_frame(3, 3, 32);
      auto dst8 = make_frame(3, 3, 8);
      const auto before = testing::storage(*dst);
      const auto before8 = testing::storage(*dst8);
      copytrape(d.ctx, *src, s[0], s[1], s[2], s[3], *dst, a, 0, 2, 0, -a, 2, a, 2);    // level edges
      copytrape(d.ctx, *src, s[0], s[1], s[2], s[3], *dst, 0, a, 2, 1, 0, 2, 2, -a);    // upright, flat left
      copytrape(d.ctx, *src, s[0], s[1], s[2], s[3], *dst8, -a, 2, a, 0, -a, a, a, 3);  // upright, flat right
      copytrape(d.ctx, *src, s[0], s[1], s[2], s[3], *dst8, 1, 0, 1, a, 1, 2, 1, 3);    // no width
      EXPECT_TRUE(testing::slack_unchanged(*dst, before));
      EXPECT_TRUE(testing::slack_unchanged(*dst8, before8));
    }
  }
}

}  // namespace
}  // namespace kobu::gfx

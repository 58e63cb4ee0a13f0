/*
 * Checks the operations that draw on a frame or read it back: single points, lines, filled
 * rectangles, the bounding box of drawn pixels, and rectangles copied out of or into a frame as
 * 32-bit words. Drawing tests run an operation through a Drawing context, then compare the stored
 * pixels and the change marks its listener recorded. Coordinates count from the top left and may
 * lie far outside the frame; pixels there are skipped, while marks may still be made for them.
 */
#include "gfx/pixel_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <set>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::Drawing;
using testing::make_frame;
using testing::Point;
using testing::set;

// The extremes of a coordinate. Sums such as x + w overflow 32 bits with them, so they show
// whether clipping uses wider arithmetic.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Pset, BlendStoreAndTwoMarksOfThePoint) {
  Drawing d;
  auto f = make_frame(4, 4, 32);
  set(*f, 1, 1, 0xFF000000);
  set(*f, 2, 1, 0xFF000000);
  // Alpha 0 in the colour means a plain store, top byte included, so the pixel's 0xFF becomes 0.
  // Alpha 0x80 on the next call blends instead: white over black gives 0x80 in each channel.
  pset(d.ctx, *f, 1, 1, 0x00123456);
  pset(d.ctx, *f, 2, 1, 0x80FFFFFF);
  EXPECT_EQ(at(*f, 1, 1), 0x00123456u);
  EXPECT_EQ(at(*f, 2, 1), 0xFF808080u);
  EXPECT_EQ(d.marks(), (std::vector<Point>{{1, 1}, {1, 1}, {2, 1}, {2, 1}}));

  auto g = make_frame(2, 2, 8);
  // An 8-bit frame takes the low byte of the colour as it is; the 0x80 on top causes no blend.
  pset(d.ctx, *g, 0, 1, 0x80FFFF5A);
  EXPECT_EQ(at(*g, 0, 1), 0x5Au);
}

TEST(Pset, OutsideTheFrameStoresNothing) {
  Drawing d;
  auto f = make_frame(2, 2, 32);
  // The copy covers the whole block, so a stray write into the slack around the pixels would show
  // too.
  const auto before = testing::storage(*f);
  for (const Point& p : {Point{-1, 0}, Point{0, -1}, Point{2, 0}, Point{0, 2}, Point{kMin, kMax}})
    pset(d.ctx, *f, p.first, p.second, 0xFFFFFFFF);
  EXPECT_EQ(testing::storage(*f), before);
}

TEST(Point, StoredValueOrMinusOne) {
  auto f = make_frame(2, 2, 32);
  set(*f, 1, 0, 0xFF102030);
  auto g = make_frame(2, 2, 8);
  set(*g, 0, 1, 0xC8);
  auto h = make_frame(2, 2, 16);
  EXPECT_EQ(point(*f, 1, 0), static_cast<std::int32_t>(0xFF102030));
  EXPECT_EQ(point(*g, 0, 1), 0xC8);
  EXPECT_EQ(point(*f, 2, 0), -1);
  EXPECT_EQ(point(*f, 0, -1), -1);
  // A 16-bit frame gives -1 even for a point inside it: point reads 8-bit and 32-bit frames.
  EXPECT_EQ(point(*h, 0, 0), -1);
}

// The points a line sets on a clear frame, in the order of the frame's rows.
std::set<Point> drawn(const Frame& f) {
  // A pixel counts as drawn when it is not 0, so the frame must start clear and the colour must
  // not be 0. The set drops drawing order and repeats.
  std::set<Point> out;
  for (std::int32_t y = 0; y < f.height; ++y)
    for (std::int32_t x = 0; x < f.width; ++x)
      if (at(f, x, y) != 0) out.insert({x, y});
  return out;
}

TEST(Line, PointsByTheHalfStepRule) {
  struct Case {
    std::int32_t x1, y1, x2, y2;
    std::set<Point> points;
  };
  // The longer axis moves by one pixel per step and the other is rounded, halves going to the
  // larger coordinate in both directions. From (0, 0) to (4, 2), x = 1 gives y = 0.5, drawn at 1,
  // and x = 3 gives 1.5, drawn at 2. The full-range line is 4294967295 steps long; near x = 0 its
  // y is just above 1.5, hence row 2.
  const Case kCases[] = {
      {10, 10, 5, 5, {{10, 10}, {9, 9}, {8, 8}, {7, 7}, {6, 6}, {5, 5}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      {3, 3, 3, 3, {{3, 3}}},
      {1, 0, 1, 3, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
      {0, 4, 2, 0, {{0, 4}, {1, 3}, {1, 2}, {2, 1}, {2, 0}}},
      // Points outside are skipped one by one.
      {-2, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},
      // A line across the whole 32-bit range: only its points inside the frame are drawn.
      {kMin, 0, kMax, 3, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2},
                          {10, 2}, {11, 2}}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto f = make_frame(12, 12, 32);
    line(d.ctx, *f, c.x1, c.y1, c.x2, c.y2, 0x00FFFFFF);
    EXPECT_EQ(drawn(*f), c.points) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    // A line marks its two ends as they were passed in, without clipping, and not the points
    // between. A line of one point still gives two marks.
    EXPECT_EQ(d.marks(), (std::vector<Point>{{c.x1, c.y1}, {c.x2, c.y2}}));
  }
}

TEST(Line, BlendsEveryPoint) {
  Drawing d;
  auto f = make_frame(3, 1, 32);
  testing::fill(*f, 0xFF000000);
  line(d.ctx, *f, 0, 0, 2, 0, 0x80FFFFFF);
  // Each point is blended once. A second pass over an end point would make it lighter than 0x80.
  EXPECT_EQ(testing::pixels(*f), (std::vector<std::uint32_t>(3, 0xFF808080)));
}

TEST(Full, OneFrameClippingAndMarksOfTheClippedRectangle) {
  struct Case {
    std::int32_t x, y, w, h;
    std::vector<std::uint32_t> row0;  // the frame's first row afterwards
    std::vector<Point> marks;
  };
  // The second mark is the corner just past the clipped rectangle: x = -5 with width 10 covers
  // columns 0 to 4 and marks (5, 1). An empty result is marked as well, and for x = 9 the right
  // edge, cut to 8, ends up left of the start.
  const Case kCases[] = {
      {-5, 0, 10, 1, {7, 7, 7, 7, 7, 0, 0, 0}, {{0, 0}, {5, 1}}},
      {6, 0, 5, 2, {0, 0, 0, 0, 0, 0, 7, 7}, {{6, 0}, {8, 2}}},
      {9, 0, 5, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {{9, 0}, {8, 1}}},
      {0, -3, 2, 4, {7, 7, 0, 0, 0, 0, 0, 0}, {{0, 0}, {2, 1}}},
      {0, 0, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}, {{0, 0}, {0, 1}}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto f = make_frame(8, 2, 8);
    full(d.ctx, *f, c.x, c.y, c.w, c.h, 0xAABBCC07);
    const auto all = testing::pixels(*f);
    EXPECT_EQ(std::vector<std::uint32_t>(all.begin(), all.begin() + 8), c.row0) << c.x << "," << c.w;
    EXPECT_EQ(d.marks(), c.marks) << c.x << "," << c.w;
  }
}

TEST(Full, PlainStoreIntoThirtyTwoBits) {
  Drawing d;
  auto f = make_frame(2, 2, 32);
  // The top byte 0x7F would mean a blend in fulla; full stores the whole word unchanged.
  full(d.ctx, *f, 0, 1, 2, 1, 0x7F123456);
  EXPECT_EQ(testing::pixels(*f), (std::vector<std::uint32_t>{0, 0, 0x7F123456, 0x7F123456}));
}

TEST(Full, HostileRectanglesStayInsideTheFrame) {
  const std::int32_t kRects[][4] = {
      {kMin, kMin, kMax, kMax}, {kMax, kMax, kMax, kMax}, {kMin, 0, -1, 5},  {0, 0, kMax, kMax},
      {-1, -1, kMin, kMin},     {3, 3, kMax, kMax},       {kMin, kMin, 0, 0}, {kMax, 0, kMin, 1},
  };
  for (const auto& r : kRects) {
    Drawing d;
    auto f = make_frame(4, 4, 32);
    full(d.ctx, *f, r[0], r[1], r[2], r[3], 0xFFFFFFFF);
    fulla(d.ctx, *f, r[0], r[1], r[2], r[3], 0x80FFFFFF);
    const auto s = testing::storage(*f);
    const std::size_t start = static_cast<std::size_t>(f->pixels - f->storage.get());
    for (std::size_t i = 0; i < s.size(); ++i) {
      // The pixels take 4 × 4 × 4 = 64 bytes from start. What lies before and after them was zero
      // in the new frame and must still be, whatever the rectangles did inside.
      if (i < start || i >= start + 64) {
        ASSERT_EQ(s[i], 0) << i;
      }
    }
  }
}

TEST(Fulla, BlendsByTheColoursAlphaForEachKindOfFrame) {
  struct Case {
    std::int32_t bits, mode;
    std::uint32_t pixel, colour, expected;
  };
  // In the alpha-over case red ends at 0x80, 128 parts of 255, and blue keeps the other 127, 0x7F.
  // An 8-bit frame is not blended: the low byte 0x42 replaces the pixel.
  const Case kCases[] = {
      // Alpha 0 is `full` with the low 24 bits: alpha 0 lands in the frame.
      {32, 0, 0xFF112233, 0x00445566, 0x00445566},
      {32, 2, 0xFF112233, 0x00445566, 0x00445566},
      // Without alpha: (255 × 255 + 0 × 1) / 256 = 254, alpha byte 0.
      {32, 0, 0xFF000000, 0xFFFFFFFF, 0x00FEFEFE},
      // (255 × 128 + 16 × 128) / 256 = 135, (32 × 128) / 256 = 16, (48 × 128) / 256 = 24.
      {32, 0, 0x00102030, 0x80FF0000, 0x00871018},
      // With alpha: alpha-over.
      {32, 2, 0xFF0000FF, 0x80FF0000, 0xFF80007F},
      {8, 0, 0x00000011, 0x80000042, 0x00000042},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto f = make_frame(3, 2, c.bits, c.mode);
    testing::fill(*f, c.pixel);
    fulla(d.ctx, *f, 1, 0, 1, 1, c.colour);
    EXPECT_EQ(at(*f, 1, 0), c.expected) << std::hex << c.pixel << " " << c.colour;
    // The neighbour must be untouched. In an 8-bit frame fill kept the low byte of the pixel
    // value, so that is what is compared.
    EXPECT_EQ(at(*f, 0, 0), c.bits == 8 ? (c.pixel & 0xFF) : c.pixel);
    EXPECT_EQ(d.marks(), (std::vector<Point>{{1, 0}, {2, 1}}));
  }
}

TEST(Clip, BoundingBoxOfNonZeroPixels) {
  auto f = make_frame(100, 50, 32);
  // With nothing drawn the minimums stay at the width and height and the maximums at -1, a box
  // whose minimum exceeds its maximum. A what outside 0..3 also gives -1, so that value alone does
  // not prove the frame empty.
  const std::int32_t empty[] = {100, 50, -1, -1, -1};
  for (std::int32_t what = 0; what < 4; ++what) EXPECT_EQ(clip(*f, what), empty[what]) << what;
  EXPECT_EQ(clip(*f, 7), -1);
  EXPECT_EQ(clip(*f, 4), -1);

  set(*f, 3, 4, 0xFF000000);  // an alpha byte alone counts
  set(*f, 10, 2, 0x00000001);
  // The corners are inclusive and each side may come from a different pixel: left and bottom from
  // (3, 4), top and right from (10, 2). A single pixel, as below, gives equal corners.
  EXPECT_EQ(clip_box(*f), (ClipBox{3, 2, 10, 4}));

  auto g = make_frame(5, 5, 8);
  set(*g, 4, 0, 1);
  EXPECT_EQ(clip_box(*g), (ClipBox{4, 0, 4, 0}));
}

std::vector<std::uint32_t> words(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint32_t> out(bytes.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = load32(bytes.data() + 4 * i);
  return out;
}

TEST(ReadRectangle, SamplesRowsFromTheTopWithTheTopByteSet) {
  auto f = make_frame(4, 2, 32);
  // Each pixel encodes its place, row + 1 in the third byte and the column in the lowest, so a
  // wrong sample shows where it was taken from.
  for (std::int32_t y = 0; y < 2; ++y)
    for (std::int32_t x = 0; x < 4; ++x) set(*f, x, y, 0x00010000u * (y + 1) + x);
  // One to one.
  EXPECT_EQ(words(read_rectangle(f.get(), 1, 0, 2, 2, 2, 2)),
            (std::vector<std::uint32_t>{0xFF010001, 0xFF010002, 0xFF020001, 0xFF020002}));
  // Every second column: x + (j × 4) / 2.
  EXPECT_EQ(words(read_rectangle(f.get(), 0, 1, 4, 1, 2, 1)), (std::vector<std::uint32_t>{0xFF020000, 0xFF020002}));
  // Outside the frame, and for an invalid frame.
  EXPECT_EQ(words(read_rectangle(f.get(), 3, 1, 2, 1, 2, 1)), (std::vector<std::uint32_t>{0xFF020003, 0xFFFFFFFF}));
  // Without a frame the result keeps its requested size and is filled with 0xFFFFFFFF; it is not
  // empty.
  EXPECT_EQ(words(read_rectangle(nullptr, 0, 0, 1, 1, 1, 1)), (std::vector<std::uint32_t>{0xFFFFFFFF}));

  auto g = make_frame(2, 1, 8);
  set(*g, 1, 0, 0x9C);
  // The byte of an 8-bit pixel arrives as the low byte of the word. It is not looked up in the
  // palette, which is all zero in a new frame.
  EXPECT_EQ(words(read_rectangle(g.get(), 0, 0, 2, 1, 2, 1)), (std::vector<std::uint32_t>{0xFF000000, 0xFF00009C}));
}

TEST(ReadRectangle, SizesThatGiveNoString) {
  auto f = make_frame(2, 2, 32);
  // The last two numbers passed are the output size. 65536 × 65536 is 2^32, which would wrap to 0
  // in 32 bits; the result must be empty rather than wrongly sized.
  const std::int32_t kSizes[][2] = {{0, 1}, {1, 0}, {-1, 5}, {65536, 65536}, {kMax, kMax}, {kMin, kMin}};
  for (const auto& s : kSizes) EXPECT_TRUE(read_rectangle(f.get(), 0, 0, 1, 1, s[0], s[1]).empty()) << s[0];
}

std::vector<std::uint8_t> as_bytes(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> out(words.size() * 4);
  for (std::size_t i = 0; i < words.size(); ++i) store32(out.data() + 4 * i, words[i]);
  return out;
}

TEST(DrawRectangle, WordsScaledIntoTheFrameThroughPset) {
  Drawing d;
  auto f = make_frame(4, 4, 32);
  testing::fill(*f, 0xFF000000);
  const auto data = as_bytes({0x00000001, 0x00000002, 0x00000003, 0x80FFFFFF});
  // 2 × 2 words drawn as 4 × 4: each word covers a 2 × 2 block; alpha 128 blends.
  draw_rectangle(d.ctx, f.get(), data.data(), data.size(), 2, 2, 0, 0, 4, 4);
  EXPECT_EQ(testing::pixels(*f), (std::vector<std::uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 0xFF808080, 0xFF808080,
                                                             3, 3, 0xFF808080, 0xFF808080}));
  // Sixteen points with two marks each, as pset makes them, running from the top left to the
  // bottom right.
  EXPECT_EQ(d.marks().size(), 32u);
  EXPECT_EQ(d.marks().front(), (Point{0, 0}));
  EXPECT_EQ(d.marks().back(), (Point{3, 3}));
}

TEST(DrawRectangle, ShortDataAndPointsOutsideAreSkipped) {
  Drawing d;
  auto f = make_frame(3, 2, 32);
  const auto data = as_bytes({7, 8, 9});  // three of the four words a 2 × 2 source holds
  // Three columns are filled from two words per row: column j takes word j × 2 / 3, that is 0, 0,
  // 1. The third lands on x = 3, outside, so the frame shows 7, 7 and 9, 9.
  draw_rectangle(d.ctx, f.get(), data.data(), data.size(), 2, 2, 1, 0, 3, 2);
  // Column 3 lies outside the frame and is not visited.
  EXPECT_EQ(testing::pixels(*f), (std::vector<std::uint32_t>{0, 7, 7, 0, 9, 9}));
  d.marks().clear();
  auto e = make_frame(3, 2, 32);
  draw_rectangle(d.ctx, e.get(), data.data(), data.size(), 2, 2, 1, 0, 2, 2);
  EXPECT_EQ(testing::pixels(*e), (std::vector<std::uint32_t>{0, 7, 8, 0, 9, 0}));
  // Point (2, 1) would need the fourth word, which the data does not hold. It is neither stored
  // nor marked, unlike a point that merely lies outside the frame.
  EXPECT_EQ(d.marks(), (std::vector<Point>{{1, 0}, {1, 0}, {2, 0}, {2, 0}, {1, 1}, {1, 1}}));

  // A hostile size visits only the frame: all of it, from word 0.
  auto g = make_frame(2, 2, 32);
  const auto one = as_bytes({5});
  // This rectangle ends at kMin + kMax - 1 = -2 and never reaches the frame, so the fives come
  // from the next call, whose single source word covers everything.
  draw_rectangle(d.ctx, g.get(), one.data(), one.size(), 0, 0, kMin, kMin, kMax, kMax);
  draw_rectangle(d.ctx, g.get(), one.data(), one.size(), 1, 1, 0, 0, kMax, kMax);
  EXPECT_EQ(testing::pixels(*g), (std::vector<std::uint32_t>{5, 5, 5, 5}));
  draw_rectangle(d.ctx, nullptr, one.data(), one.size(), 1, 1, 0, 0, 1, 1);
}

// The smallest box around every mark: what a screen's update region grows by.
struct MarkBox {
  std::int32_t min_x, min_y, max_x, max_y;
  // EXPECT_EQ needs the comparison, and the stream operator below lets a failure print the corners
  // as numbers.
  bool operator==(const MarkBox&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const MarkBox& b) {
    return os << "(" << b.min_x << ", " << b.min_y << ")-(" << b.max_x << ", " << b.max_y << ")";
  }
};
MarkBox box_of(const std::vector<Point>& marks) {
  // Starts inside out so that the first mark sets all four sides. With no marks the box stays that
  // way and matches none of the expected ones.
  MarkBox b{kMax, kMax, kMin, kMin};
  for (const Point& p : marks)
    b = {std::min(b.min_x, p.first), std::min(b.min_y, p.second), std::max(b.max_x, p.first),
         std::max(b.max_y, p.second)};
  return b;
}

// Every point goes through pset, which marks it whether or not it lies in the frame: the
// marks reach the rectangle's corners even where only part of it is inside.
TEST(DrawRectangle, PointsOutsideTheFrameAreMarkedAsPsetMarksThem) {
  struct Case {
    std::int32_t x, y, w, h;
    MarkBox marked;
  };
  // The corners are inclusive: x = -1 with width 3 marks columns -1 to 1. In the last case the far
  // corner is kMin + kMax - 1 = -2. That rectangle has far too many points to list, which is why
  // boxes are compared and not the marks themselves.
  const Case kCases[] = {
      {-1, 0, 3, 3, {-1, 0, 1, 2}},      // left of and below the frame
      {2, -2, 4, 3, {2, -2, 5, 0}},      // above and right of it
      {-5, -5, 20, 20, {-5, -5, 14, 14}},  // all around it
      {kMin, kMin, kMax, kMax, {kMin, kMin, -2, -2}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto f = make_frame(3, 2, 32);
    const auto one = as_bytes({5});
    draw_rectangle(d.ctx, f.get(), one.data(), one.size(), 1, 1, c.x, c.y, c.w, c.h);
    EXPECT_EQ(box_of(d.marks()), c.marked) << c.x << " " << c.y;
  }
  // Only the points inside are stored.
  Drawing d;
  auto f = make_frame(3, 2, 32);
  const auto one = as_bytes({5});
  draw_rectangle(d.ctx, f.get(), one.data(), one.size(), 1, 1, -1, 0, 3, 3);
  // Columns -1 to 1 and rows 0 to 2 are asked for, so the 3 × 2 frame gets columns 0 and 1 in both
  // rows and column 2 stays 0.
  EXPECT_EQ(testing::pixels(*f), (std::vector<std::uint32_t>{5, 5, 0, 5, 5, 0}));
}

}  // namespace
}  // namespace kobu::gfx

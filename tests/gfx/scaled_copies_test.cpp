/*
 * Checks zcopy and zcopy_alpha by the pixels they store and by the rectangle corners they mark for
 * redrawing. Where a source comes from numbered(), each stored value names the column and row it
 * was read from, so a wrong scale, mirror or clip shows as the wrong number. The tables then vary
 * depth and mode of the two frames, because these choose between blending, plain storing and
 * skipping a row. The last test passes extreme coordinates and compares only the bytes around the
 * pixel area.
 */
#include "gfx/scaled_copies.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/gfx/transform_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::Drawing;
using testing::make_frame;
using testing::number;
using testing::numbered;
using testing::Point;
using testing::set;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Offset j of |dw| reads column sx + tdiv(j × sw, |dw|), and a negative dw counts down from sx +
// sw instead. With sx = −1, sw = 4, dw = −4 the columns are 3, 2, 1, 0. The marks are the corners
// of the unclipped destination in ascending order: dx = −2 is marked as −2 although drawing starts
// at 0.
TEST(Zcopy, ScalesMirrorsAndClipsBetweenFramesOfOneDepth) {
  struct Case {
    const char* what;
    std::int32_t sx, sw, dx, dw;
    std::vector<std::uint32_t> row;  // destination row 0 afterwards (8 pixels)
    std::vector<Point> marks;
  };
  // These values are 0x01000000 + x, so none is 0 and a 0 in an expected row means that the pixel
  // was not written.
  const std::uint32_t n0 = number(0, 0), n1 = number(1, 0), n2 = number(2, 0), n3 = number(3, 0);
  const Case kCases[] = {
      {"same size", 0, 4, 0, 4, {n0, n1, n2, n3, 0, 0, 0, 0}, {{0, 0}, {4, 2}}},
      {"double width", 0, 4, 0, 8, {n0, n0, n1, n1, n2, n2, n3, n3}, {{0, 0}, {8, 2}}},
      {"full mirror starts one column left", -1, 4, 4, -4, {n3, n2, n1, n0, 0, 0, 0, 0}, {{0, 0}, {4, 2}}},
      // Columns 4 down to 1: the first lies outside the source, so every row is skipped.
      {"mirror from sx skips its rows", 0, 4, 4, -4, {0, 0, 0, 0, 0, 0, 0, 0}, {{0, 0}, {4, 2}}},
      // j0 = tdiv(4 + 8 − 1, 4) = 2: the first two offsets would read column −1.
      {"left of the source", -1, 4, 0, 8, {0, 0, n0, n0, n1, n1, n2, n2}, {{0, 0}, {8, 2}}},
      // j1 = tdiv((4 − 1) × 6, 4) = 4: offset 4 (column 3) is cut too.
      {"right of the source", 1, 4, 0, 6, {n1, n1, n2, n3, 0, 0, 0, 0}, {{0, 0}, {6, 2}}},
      {"left of the destination", 0, 4, -2, 4, {n2, n3, 0, 0, 0, 0, 0, 0}, {{-2, 0}, {2, 2}}},
      {"zero width draws and marks nothing", 0, 4, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}, {}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = numbered(4, 2);
    auto dst = make_frame(8, 2, 32);
    // Both heights are 2, so rows map one to one and row 0 alone shows what happened to the
    // columns.
    zcopy(d.ctx, *src, c.sx, 0, c.sw, 2, *dst, c.dx, 0, c.dw, 2);
    std::vector<std::uint32_t> row;
    for (std::int32_t x = 0; x < 8; ++x) row.push_back(at(*dst, x, 0));
    EXPECT_EQ(row, c.row) << c.what;
    EXPECT_EQ(d.marks(), c.marks) << c.what;
  }
}

// Two source rows onto four repeat each row: offsets 0 to 3 read rows 0, 0, 1, 1.
TEST(Zcopy, RowsScaleMirrorAndSkipByTheSameRules) {
  Drawing d;
  auto dst = make_frame(1, 4, 8);
  auto indexed = make_frame(1, 2, 8);
  set(*indexed, 0, 0, 7);
  set(*indexed, 0, 1, 9);
  zcopy(d.ctx, *indexed, 0, 0, 1, 2, *dst, 0, 0, 1, 4);
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{7, 7, 9, 9}));  // index bytes as they are
  // Mirrored from sy = −1, offset 0 reads row −1 + 2 = 1 and offset 1 reads row 0, which puts 9
  // above 7. Rows 2 and 3 keep the nines of the first copy.
  zcopy(d.ctx, *indexed, 0, -1, 1, 2, *dst, 0, 2, 1, -2);
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{9, 7, 9, 9}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 4}, {0, 0}, {1, 2}}));
}

TEST(Zcopy, PathsByTheKindsOfFrame) {
  struct Case {
    const char* what;
    std::int32_t src_bits, src_mode, dst_bits, dst_mode;
    std::uint32_t expected0, expected1;  // the two destination pixels, prefilled with `dest`
  };
  // Source pixel 0 is 0x80FF0000 (index 1), pixel 1 is 0x00123456 (index 2); the copy
  // mirrors from sx = 0, so it puts column 2 (outside the source) and then column 1.
  const std::uint32_t dest = 0x000000FF;
  // The first two cases expect the same pixels for different reasons. When blending, column 2 is
  // skipped by itself and column 1 has alpha 0; with equal depths and no blend, the outside column
  // drops the whole row, column 1 included.
  const Case kCases[] = {
      {"alpha source onto a frame without alpha blends; outside leaves", 32, 2, 32, 0, dest, dest},
      {"same depths skip a row whose first source pixel is outside", 32, 2, 32, 2, dest, dest},
      {"depths differ: colours stored, outside stores 0", 8, 0, 32, 0, 0, 0x00ABCDEF},
      {"32 into 8: the low byte", 32, 0, 8, 0, 0, 0x56},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(2, 1, c.src_bits, c.src_mode);
    auto dst = make_frame(2, 1, c.dst_bits, c.dst_mode);
    src->palette[1] = 0x80FF0000;
    src->palette[2] = 0x00ABCDEF;
    set(*src, 0, 0, c.src_bits == 8 ? 1 : 0x80FF0000);
    set(*src, 1, 0, c.src_bits == 8 ? 2 : 0x00123456);
    // The fill is not 0, so a pixel left alone can be told from one that had 0 stored for an
    // outside column.
    testing::fill(*dst, c.dst_bits == 8 ? 0x11 : dest);
    zcopy(d.ctx, *src, 0, 0, 2, 1, *dst, 2, 0, -2, 1);
    EXPECT_EQ(at(*dst, 0, 0), c.expected0) << c.what;
    EXPECT_EQ(at(*dst, 1, 0), c.expected1) << c.what;
  }
  // The blend of the in-order copy: (255 × 128) / 255 = 128 red, (255 × 127) / 255 = 127 blue,
  // the destination's alpha kept.
  Drawing d;
  auto src = make_frame(1, 1, 32, 2);
  auto dst = make_frame(1, 1, 32);
  set(*src, 0, 0, 0x80FF0000);
  set(*dst, 0, 0, 0x000000FF);
  // One pixel copied onto one, unmirrored, stays inside the source, so the blend itself is seen
  // here.
  zcopy(d.ctx, *src, 0, 0, 1, 1, *dst, 0, 0, 1, 1);
  EXPECT_EQ(at(*dst, 0, 0), 0x0080007Fu);
}

// Only the alpha byte is scaled in a plain store: 0x80102030 becomes 0x40102030 with its colours
// as they were. The blend is taken only for an alpha source onto a 32-bit frame without alpha.
TEST(ZcopyAlpha, ScalesTheAlphaAndChoosesTheStore) {
  struct Case {
    const char* what;
    std::int32_t src_bits, src_mode, dst_bits, dst_mode;
    std::uint32_t expected0, expected1;
  };
  // Source 0x80102030 at A = 128: alpha tdiv(128 × 128, 255) = 64. Column 1 lies outside
  // the source and reads 0. Destinations start at 0x00FFFFFF (or 0x11).
  const Case kCases[] = {
      // (16 × 64 + 255 × 191) / 255 = 195, then 199 and 203; the alpha byte kept.
      {"alpha source, no destination alpha: blend-only", 32, 2, 32, 0, 0x00C3C7CB, 0x00FFFFFF},
      {"alpha destination: plain", 32, 2, 32, 2, 0x40102030, 0},
      {"source without alpha: plain", 32, 0, 32, 0, 0x40102030, 0},
      {"8-bit destination: the low byte", 32, 0, 8, 0, 0x30, 0},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(1, 1, c.src_bits, c.src_mode);
    auto dst = make_frame(2, 1, c.dst_bits, c.dst_mode);
    set(*src, 0, 0, 0x80102030);
    // An outside column reads 0, which has alpha 0: the blend leaves 0x00FFFFFF there, while a
    // plain store replaces the fill with 0.
    testing::fill(*dst, c.dst_bits == 8 ? 0x11 : 0x00FFFFFF);
    zcopy_alpha(d.ctx, *src, 0, 0, 2, 1, *dst, 0, 0, 2, 1, 128);
    EXPECT_EQ(at(*dst, 0, 0), c.expected0) << c.what;
    EXPECT_EQ(at(*dst, 1, 0), c.expected1) << c.what;
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {2, 1}})) << c.what;
  }
}

// With sx = −1 and width 3, offset j reads column 2 − j and lands on x = j − 1. The source is
// opaque and A is 255, so 255 × 255 / 255 keeps the alpha and the numbers arrive unchanged.
TEST(ZcopyAlpha, MirrorsAndClipsOnlyTheDestination) {
  Drawing d;
  auto src = numbered(3, 1, 0, 0xFF000000);
  auto dst = make_frame(3, 1, 32);
  // Mirrored from sx = −1 at x −1: offset 0 is cut, offsets 1 and 2 take columns 1 and 0.
  zcopy_alpha(d.ctx, *src, -1, 0, 3, 1, *dst, 2, 0, -3, 1, 255);
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{number(1, 0, 0xFF000000), number(0, 0, 0xFF000000), 0}));
  // A source width and a destination height of 0 draw nothing and add no marks, so the list below
  // holds the first call's corners alone.
  zcopy_alpha(d.ctx, *src, 0, 0, 0, 1, *dst, 0, 0, 1, 0, 255);
  EXPECT_EQ(d.marks(), (std::vector<Point>{{-1, 0}, {2, 1}}));
}

TEST(ScaledCopies, HostileSizesStayInsideTheFrames) {
  // Each row is sx, sy, sw, sh, dx, dy, dw, dh. Sums such as kMax + kMax and the negation of kMin
  // do not fit in 32 bits, and a size of 0 must not become a divisor.
  const std::int32_t kArgs[][8] = {
      {kMin, kMin, kMax, kMax, kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin, kMax, kMax, kMin, kMin},
      {0, 0, kMin, kMin, 0, 0, kMax, kMax},             {-1, -1, kMax, kMax, 2, 2, kMin, kMin},
      {kMin, 0, -1, 1, 0, 0, 3, 3},                     {1, 1, kMin, 1, 0, 0, 1, kMax},
      {0, 0, 0, 0, 0, 0, 3, 3},                         {5, 5, 0, 0, 0, 0, 3, 3},
  };
  for (const auto& a : kArgs) {
    for (std::int32_t mode : {0, 2}) {
      Drawing d;
      auto src = numbered(3, 3, mode, 0x80000000);
      auto dst = make_frame(3, 3, 32);
      auto dst8 = make_frame(3, 3, 8);
      // The snapshots come before the copies, since slack_unchanged compares the bytes around the
      // pixels with them. The pixels themselves may change freely.
      const auto before = testing::storage(*dst);
      const auto before8 = testing::storage(*dst8);
      zcopy(d.ctx, *src, a[0], a[1], a[2], a[3], *dst, a[4], a[5], a[6], a[7]);
      zcopy(d.ctx, *src, a[0], a[1], a[2], a[3], *dst8, a[4], a[5], a[6], a[7]);
      zcopy_alpha(d.ctx, *src, a[0], a[1], a[2], a[3], *dst, a[4], a[5], a[6], a[7], 200);
      zcopy(d.ctx, *src, a[0], a[1], a[2], a[3], *src, a[4], a[5], a[6], a[7]);
      EXPECT_TRUE(testing::slack_unchanged(*dst, before));
      EXPECT_TRUE(testing::slack_unchanged(*dst8, before8));
    }
  }
}

}  // namespace
}  // namespace kobu::gfx

/*
 * Exercises the unscaled rectangle copies between frames: the straight copy, the keyed or blended
 * ccopy, the tinting gcopy and the inverting ncopy. Most tests build small frames, run one
 * operation through a Drawing's context, then compare the destination pixels and, in some, the
 * marks the Drawing collected. Clipping is checked in detail through copy alone, while extreme
 * rectangles go through all four operations. The other tables mostly use 1 × 1 frames, so that
 * each row isolates one combination of depth, mode and colour.
 */
#include "gfx/plain_copies.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::Drawing;
using testing::make_frame;
using testing::Point;
using testing::set;

// These serve as positions and sizes, so that a sum such as sx + w can exceed the 32-bit range.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A 32-bit frame whose pixel (x, y) holds 0x00YYXX + base, so every pixel tells where it came from.
std::unique_ptr<Frame> numbered(std::int32_t w, std::int32_t h, std::int32_t mode = 0, std::uint32_t base = 0x01000000) {
  // Coordinates keep to bytes of their own only up to 256 × 256, and the nonzero default base
  // tells pixel (0, 0) apart from an undrawn 0.
  auto f = make_frame(w, h, 32, mode);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) set(*f, x, y, base + (std::uint32_t(y) << 8) + std::uint32_t(x));
  return f;
}

TEST(CopyClipping, TheTwoFrameRuleInItsOrder) {
  struct Case {
    std::int32_t sx, sy, dx, dy, w, h;
    std::vector<std::uint32_t> dest;  // 4 × 3 destination afterwards, rows from the top
    std::vector<Point> marks;
  };
  // This equals the default base of numbered, so source pixel (x, y) appears in the tables as o +
  // 0x100 × y + x.
  const std::uint32_t o = 0x01000000;
  const Case kCases[] = {
      {0, 0, 1, 1, 2, 1, {0, 0, 0, 0, 0, o, o + 1, 0, 0, 0, 0, 0}, {{1, 1}, {3, 2}}},
      // dx < 0 moves the source right.
      {0, 0, -1, 0, 3, 1, {o + 1, o + 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {{0, 0}, {2, 1}}},
      // sy < 0 moves the destination down.
      {1, -1, 0, 0, 1, 3, {0, 0, 0, 0, o + 1, 0, 0, 0, o + 0x101, 0, 0, 0}, {{0, 1}, {1, 3}}},
      // Cut at the destination's right edge, then at the source's bottom edge (source 3 × 2).
      {1, 1, 3, 0, 5, 5, {0, 0, 0, o + 0x101, 0, 0, 0, 0, 0, 0, 0, 0}, {{3, 0}, {4, 1}}},
      // Width 0 draws nothing but marks; a negative clipped size makes no marks.
      {0, 0, 0, 0, 0, 2, std::vector<std::uint32_t>(12, 0), {{0, 0}, {0, 2}}},
      {0, 0, 9, 0, 2, 2, std::vector<std::uint32_t>(12, 0), {}},
      {0, 0, 0, 0, 2, -1, std::vector<std::uint32_t>(12, 0), {}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = numbered(3, 2);
    auto dst = make_frame(4, 3, 32);
    // The fourth case shows both cuts: from dx = 3 the width 5 shrinks to 4 − 3 = 1, and from sy =
    // 1 the height 5 shrinks to 2 − 1 = 1, leaving only source pixel (1, 1). With dx = 9 the width
    // becomes 4 − 9 = −5, which is why that case expects no marks.
    copy(d.ctx, *src, c.sx, c.sy, *dst, c.dx, c.dy, c.w, c.h);
    EXPECT_EQ(testing::pixels(*dst), c.dest) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
    // The marks are the clipped rectangle's top-left corner and its exclusive bottom-right corner.
    // Drawing is created anew for each case because marks accumulate over calls.
    EXPECT_EQ(d.marks(), c.marks) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
  }
}

TEST(Copy, SameKindMovesBytesOtherKindsForceAlpha) {
  struct Case {
    std::int32_t src_bits, src_mode, dst_bits, dst_mode;
    std::uint32_t source, expected;
  };
  const Case kCases[] = {
      {32, 0, 32, 0, 0x12345678, 0x12345678},
      {32, 2, 32, 2, 0x12345678, 0x12345678},
      {32, 2, 32, 0, 0x12345678, 0xFF345678},
      {32, 0, 32, 2, 0x12345678, 0xFF345678},
      {8, 0, 32, 0, 7, 0xFFABCDEF},  // palette[7]
      {32, 0, 8, 0, 0x12345678, 0x78},
      {8, 0, 8, 0, 0xC3, 0xC3},
      {16, 0, 16, 0, 0xBEEF, 0xBEEF},  // a block move works between equal unusual depths
  };
  for (const Case& c : kCases) {
    Drawing d;
    // Two pixels wide, so that reading from x = 1 also proves the source offset is scaled by the
    // depth.
    auto src = make_frame(2, 1, c.src_bits, c.src_mode);
    auto dst = make_frame(2, 1, c.dst_bits, c.dst_mode);
    // The entry has alpha 0, so the 0xFF in the 8-bit to 32-bit result can only come from copy
    // itself.
    src->palette[7] = 0x00ABCDEF;
    // The 16-bit pixel is written by hand, low byte first, and read back below in the same order.
    if (c.src_bits == 16) {
      std::uint8_t* p = pixel_address(*src, 1, 0);
      p[0] = 0xEF;
      p[1] = 0xBE;
    } else {
      set(*src, 1, 0, c.source);
    }
    copy(d.ctx, *src, 1, 0, *dst, 0, 0, 1, 1);
    const std::uint8_t* q = pixel_address(*dst, 0, 0);
    const std::uint32_t got = c.dst_bits == 16 ? (q[0] | (q[1] << 8)) : at(*dst, 0, 0);
    EXPECT_EQ(got, c.expected) << c.src_bits << "/" << c.src_mode << " -> " << c.dst_bits << "/" << c.dst_mode;
  }
}

TEST(Copy, WithinOneFrameRowsAreOverlapSafeButLaterRowsReadEarlierOnes) {
  Drawing d;
  auto f = make_frame(4, 1, 8);
  for (int x = 0; x < 4; ++x) set(*f, x, 0, x + 1);
  // Columns 0 to 2 move onto columns 1 to 3. A naive forward byte loop would smear the first pixel
  // into 1, 1, 1, 1, so the row move has to cope with overlap.
  copy(d.ctx, *f, 0, 0, *f, 1, 0, 3, 1);
  EXPECT_EQ(testing::pixels(*f), (std::vector<std::uint32_t>{1, 1, 2, 3}));

  auto g = make_frame(1, 3, 8);
  for (int y = 0; y < 3; ++y) set(*g, 0, y, 10 + y);
  // Rows go from the top down: row 1 becomes 10, and row 2 then reads that new 10 instead of the
  // old 11. Overlap is handled within a row, not between rows.
  copy(d.ctx, *g, 0, 0, *g, 0, 1, 1, 2);
  EXPECT_EQ(testing::pixels(*g), (std::vector<std::uint32_t>{10, 10, 10}));
}

TEST(Copies, HostileRectanglesNeverTouchOutsideTheFrames) {
  const std::int32_t kArgs[][6] = {
      {kMin, kMin, kMax, kMax, kMax, kMax}, {kMax, kMax, kMin, kMin, kMax, kMax}, {0, 0, 0, 0, kMax, kMax},
      {-3, -3, 0, 0, kMax, kMin},           {0, 0, kMin, 0, kMax, 1},             {1, 1, 1, 1, kMin, kMin},
      {kMax, 0, kMin, 0, kMax, 2},
  };
  for (const auto& a : kArgs) {
    Drawing d;
    // Mode 2 with alpha 0x80 sends ccopy and gcopy through their blending arithmetic, since alpha
    // 0 would be skipped.
    auto src = numbered(3, 3, 2, 0x80000000);
    auto dst = make_frame(3, 3, 8);
    auto dst32 = make_frame(3, 3, 32);
    const auto before8 = testing::storage(*dst);
    copy(d.ctx, *src, a[0], a[1], *dst, a[2], a[3], a[4], a[5]);
    ccopy(d.ctx, *src, a[0], a[1], *dst32, a[2], a[3], a[4], a[5]);
    gcopy(d.ctx, *src, a[0], a[1], *dst32, a[2], a[3], a[4], a[5], 0x80FF0000);
    ncopy(d.ctx, *src, a[0], a[1], *dst32, a[2], a[3], a[4], a[5]);
    // Copying src onto itself alters it, so this call comes last, and the next rectangle starts
    // with new frames.
    ncopy(d.ctx, *src, a[0], a[1], *src, a[2], a[3], a[4], a[5]);
    const auto after8 = testing::storage(*dst);
    // The 3 × 3 pixels of the 8-bit frame take the 9 bytes from here on; each storage byte before
    // or after them must equal the snapshot.
    const std::size_t start = static_cast<std::size_t>(dst->pixels - dst->storage.get());
    for (std::size_t i = 0; i < after8.size(); ++i) {
      if (i < start || i >= start + 9) {
        ASSERT_EQ(after8[i], before8[i]) << i;
      }
    }
  }
}

TEST(Ccopy, FourPathsByTheKindsOfFrame) {
  struct Case {
    const char* what;
    std::int32_t src_bits, src_mode, dst_bits, dst_mode;
    std::uint32_t source, dest, expected;
  };
  const Case kCases[] = {
      {"key colour of any alpha is skipped", 32, 0, 32, 0, 0x7F00FF00, 0x11111111, 0x11111111},
      {"other colours are put whole", 32, 0, 32, 0, 0x7F00FE00, 0x11111111, 0x7F00FE00},
      {"keyed 32 into 8", 32, 0, 8, 0, 0x0000FF00, 0x22, 0x22},
      {"32 into 8 keeps the low byte", 32, 0, 8, 0, 0x00123456, 0x22, 0x56},
      {"opaque blend sets alpha 255", 32, 2, 32, 0, 0x64646464, 0x20C8C8C8, 0xFFA1A1A1},
      {"alpha 0 leaves the pixel", 32, 2, 32, 0, 0x00FFFFFF, 0x20C8C8C8, 0x20C8C8C8},
      {"alpha 255 copies with alpha 255", 32, 2, 32, 0, 0xFF0000FF, 0x00000000, 0xFF0000FF},
      {"alpha source leaves an 8-bit frame", 32, 2, 8, 0, 0xFF0000FF, 0x22, 0x22},
      {"alpha-over between alpha frames", 32, 2, 32, 2, 0x80FFFFFF, 0xFF000000, 0xFF808080},
      {"alpha-over onto transparency", 32, 2, 32, 2, 0x80FFFFFF, 0x00000000, 0x80FFFFFF},
      {"alpha-over skips alpha 0", 32, 2, 32, 2, 0x00FFFFFF, 0x12345678, 0x12345678},
  };
  // The path depends on both frames: a source without alpha is keyed on green, an alpha source
  // blends opaquely into a plain 32-bit frame, does nothing to an 8-bit one, and goes through
  // alpha-over into another alpha frame.
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(1, 1, c.src_bits, c.src_mode);
    auto dst = make_frame(1, 1, c.dst_bits, c.dst_mode);
    set(*src, 0, 0, c.source);
    set(*dst, 0, 0, c.dest);
    ccopy(d.ctx, *src, 0, 0, *dst, 0, 0, 1, 1);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.what;
    // The rectangle is marked even where the only pixel was skipped.
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}})) << c.what;
  }
}

TEST(Ccopy, AlphaFrameOntoItselfBlendsAndKeepsTheDestinationAlpha) {
  Drawing d;
  auto f = make_frame(2, 1, 32, 2);
  set(*f, 0, 0, 0x80FFFFFF);
  set(*f, 1, 0, 0x40000000);
  // The same frame on both sides selects a plain blend: (255 × 128 + 0 × 127) / 255 = 128 with
  // alpha 0x40 kept. Alpha-over would have raised the alpha to about 160.
  ccopy(d.ctx, *f, 0, 0, *f, 1, 0, 1, 1);
  EXPECT_EQ(at(*f, 1, 0), 0x40808080u);
}

TEST(Ccopy, EightBitSourceReadsThePaletteAndSkipsTheKey) {
  Drawing d;
  auto src = make_frame(2, 1, 8);
  // The key is looked for in the palette colour, not in the index, so index 1 is skipped. Index 2
  // is stored with its alpha byte of 0, where copy would have forced 255.
  src->palette[1] = 0x0000FF00;
  src->palette[2] = 0x00123456;
  set(*src, 0, 0, 1);
  set(*src, 1, 0, 2);
  auto dst = make_frame(2, 1, 32);
  testing::fill(*dst, 0x99999999);
  ccopy(d.ctx, *src, 0, 0, *dst, 0, 0, 2, 1);
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{0x99999999, 0x00123456}));
}

TEST(Gcopy, TintByLuminance) {
  struct Case {
    std::int32_t src_mode, dst_bits;
    std::uint32_t source, tint, expected;
  };
  const Case kCases[] = {
      // Tint alpha 0 copies the colour, with alpha 255 from a frame without alpha.
      {0, 32, 0x00123456, 0x00FF0000, 0xFF123456},
      // White: L = 3060, red (255 × 255 + 1 × 255) >> 8 = 255, green and blue (1 × 255) >> 8 = 0.
      {0, 32, 0x00FFFFFF, 0xFFFF0000, 0xFFFF0000},
      // L = 48 + 5 × 16 + 6 × 32 = 320; q = 5, 10, 16; (128 × q + 128 × S) >> 8 = 10, 21, 32.
      {0, 32, 0x00102030, 0x80336699, 0xFF0A1520},
      // An alpha source keeps its alpha.
      {2, 32, 0x40102030, 0x80336699, 0x400A1520},
      // An 8-bit destination gets the blue result.
      {0, 8, 0x00102030, 0x80336699, 0x20},
  };
  // Each tint channel is scaled by L / 3060, as green 102 × 320 / 3060 = 10, then weighted by the
  // tint's alpha a against the source channel with 256 − a. The weights add up to 256, so the
  // shift by 8 keeps the range.
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(1, 1, 32, c.src_mode);
    auto dst = make_frame(1, 1, c.dst_bits);
    set(*src, 0, 0, c.source);
    gcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 1, 1, c.tint);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << std::hex << c.source << " " << c.tint;
  }
}

TEST(Gcopy, SkipsTheGreenKeyAndTransparentAlphaPixels) {
  Drawing d;
  auto plain = make_frame(1, 1, 32);
  set(*plain, 0, 0, 0xFF00FF00);
  auto alpha = make_frame(1, 1, 32, 2);
  set(*alpha, 0, 0, 0x00FFFFFF);
  auto dst = make_frame(1, 1, 32);
  set(*dst, 0, 0, 0x5A5A5A5A);
  // Both calls aim at the same pixel, so one comparison at the end covers the two skips. The key
  // matches here despite its alpha of 255.
  gcopy(d.ctx, *plain, 0, 0, *dst, 0, 0, 1, 1, 0x80FF0000);
  gcopy(d.ctx, *alpha, 0, 0, *dst, 0, 0, 1, 1, 0x80FF0000);
  EXPECT_EQ(at(*dst, 0, 0), 0x5A5A5A5Au);
}

TEST(Ncopy, InvertedBytesOrInvertedColourInABlendStore) {
  struct Case {
    std::int32_t src_bits, dst_bits;
    std::uint32_t source, palette, dest, expected;
  };
  const Case kCases[] = {
      {32, 32, 0x12345678, 0, 0, 0xEDCBA987},
      {8, 8, 0x0F, 0, 0, 0xF0},
      // Palette alpha 255 inverts to alpha 0: stored as it is.
      {8, 32, 3, 0xFF102030, 0x7F000000, 0x00EFDFCF},
      // Palette alpha 0 inverts to 255: the colour replaces, the destination alpha stays.
      {8, 32, 3, 0x00102030, 0x7F000000, 0x7FEFDFCF},
      {32, 8, 0x12345678, 0, 0, 0x87},
  };
  // Between 32-bit frames the inverted word is stored whole, its alpha 0xED causing no blend, and
  // between 8-bit frames the index itself is inverted. Only the 8-bit to 32-bit cases look up the
  // palette and use the blend store, where the inverted alpha decides the outcome.
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(1, 1, c.src_bits);
    auto dst = make_frame(1, 1, c.dst_bits);
    src->palette[3] = c.palette;
    set(*src, 0, 0, c.source);
    set(*dst, 0, 0, c.dest);
    ncopy(d.ctx, *src, 0, 0, *dst, 0, 0, 1, 1);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.src_bits << " -> " << c.dst_bits;
  }
}

}  // namespace
}  // namespace kobu::gfx

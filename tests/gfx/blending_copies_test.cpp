/*
 * Draws with blendcopy, acopy, acmcopy and acmcopy_scaled on small frames and checks the results
 * against values worked out by hand. A test fills source and destination frames, runs the copy
 * through the ctx of a Drawing, then compares the destination's pixels and the marks that the
 * Drawing collected. Marks come in pairs, the top left corner of a rectangle and then the corner
 * just past its bottom right. Marks add up over calls and a copy changes its destination, so the
 * case tables build a new Drawing and new frames for each pass. The last test runs all four copies
 * with extreme rectangles.
 */
#include "gfx/blending_copies.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::Drawing;
using testing::fill;
using testing::make_frame;
using testing::pixels;
using testing::Point;
using testing::set;

// These feed the extreme rectangles at the end: kMax + 1 and −kMin do not fit in std::int32_t, so
// clipping that adds or negates in that type would overflow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// A 1 × 1 frame holding one value.
std::unique_ptr<Frame> single(std::int32_t bits, std::int32_t mode, std::uint32_t v) {
  // At 8 bits v is the raw byte, which a colour source uses as a palette index. A test that needs
  // a certain colour there must set that palette entry itself.
  auto f = make_frame(1, 1, bits, mode);
  set(*f, 0, 0, v);
  return f;
}

// The red channel at ratio 64 shows the rounding: (0x10 × 192 + 0x80 × 64) >> 8 = 11264 >> 8 = 44
// = 0x2C. The destination starts with alpha 0x7F, so the expected alpha of 0 proves that the byte
// is cleared even when the colour stays the same.
TEST(Blendcopy, RatioIsClampedAndMixesFramesWithoutAlpha) {
  struct Case {
    std::int32_t ratio;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {0, 0x00102030},    // the destination's colour, alpha 0
      {-5, 0x00102030},   // as 0
      {256, 0x00806040},  // the source's colour exactly
      {300, 0x00806040},  // as 256
      {64, 0x002C3034},   // (A × 192 + S × 64) >> 8
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(3, 2, 32);
    auto dst = make_frame(3, 2, 32);
    set(*src, 1, 0, 0x00806040);
    set(*dst, 2, 1, 0x7F102030);
    // The source point (1, 0) and the destination point (2, 1) differ, so mixing up the two would
    // read a zero or write the wrong pixel.
    blendcopy(d.ctx, *src, 1, 0, *dst, 2, 1, 1, 1, c.ratio);
    EXPECT_EQ(at(*dst, 2, 1), c.expected) << c.ratio;
    EXPECT_EQ(at(*dst, 0, 0), 0u) << c.ratio;
    EXPECT_EQ(d.marks(), (std::vector<Point>{{2, 1}, {3, 2}})) << c.ratio;
  }
}

// A skipped pixel keeps its whole old value, alpha 0x55 included, whereas a blended one gets alpha
// 0. One step off the key, 0xFE is blended as usual: blue (0x60 × 128 + 0xFE × 128) >> 8 = 175 =
// 0xAF.
TEST(Blendcopy, PureBlueIsNeverBlendedIn) {
  struct Case {
    std::uint32_t source, expected;
  };
  const Case kCases[] = {
      {0x000000FF, 0x55204060},
      {0xAB0000FF, 0x55204060},  // only the low 24 bits make the key
      {0x000000FE, 0x001020AF},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = single(32, 0, c.source);
    auto dst = single(32, 0, 0x55204060);
    blendcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 1, 1, 128);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << std::hex << c.source;
  }
}

// Depth and mode of both frames choose the rule. In the first row t = 128 × 255 + 128 × (255 −
// 128) = 48896, and red is (0xC0 × 128 × 255 + 0x40 × 128 × 127) / 48896, about 149.4, stored as
// 0x95. Indexed sources reach only the alpha destination, where they land opaque whatever the
// ratio. Over the plain and the indexed destination they change nothing.
TEST(Blendcopy, EachPairingOfFrames) {
  struct Case {
    const char* what;
    std::int32_t src_bits, src_mode, dst_bits, dst_mode;
    std::uint32_t source, dest;
    std::int32_t ratio;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      // s = 128, d = 128, t = 48896: alpha-over.
      {"alpha over alpha", 32, 2, 32, 2, 0xFFC08040, 0x80402010, 128, 0xBF956030},
      {"alpha over alpha, nothing on either side", 32, 2, 32, 2, 0x00FFFFFF, 0x00123456, 256, 0x00123456},
      // Ratio 256 over alpha 0: the source weight is capped at 255, an opaque copy.
      {"full ratio over an empty pixel", 32, 2, 32, 2, 0xFF123456, 0x00ABCDEF, 256, 0xFF123456},
      {"full ratio over an opaque pixel", 32, 2, 32, 2, 0xFF000000, 0xFFFFFFFF, 256, 0xFF000000},
      {"indexed into alpha", 8, 0, 32, 2, 3, 0x12345678, 0, 0xFF112233},
      {"indexed blue into alpha", 8, 0, 32, 2, 4, 0x12345678, 0, 0x12345678},
      // s = 64: a blend store keeping the destination's alpha.
      {"alpha into plain", 32, 2, 32, 0, 0x80FF0000, 0x11000000, 128, 0x11400000},
      {"alpha blue into plain", 32, 2, 32, 0, 0x800000FF, 0x11000000, 256, 0x11000000},
      {"alpha into indexed", 32, 2, 8, 0, 0xFF0000AB, 0x05, 256, 0xAB},
      {"transparent alpha into plain", 32, 2, 32, 0, 0x00FF0000, 0x11000000, 256, 0x11000000},
      {"indexed into plain", 8, 0, 32, 0, 3, 0x11000000, 128, 0x11000000},
      {"indexed into indexed", 8, 0, 8, 0, 3, 0x05, 128, 0x05},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = single(c.src_bits, c.src_mode, c.source);
    auto dst = single(c.dst_bits, c.dst_mode, c.dest);
    // Entry 3 has alpha 0 although the result expected from it is opaque, so the 0xFF must come
    // from the copy. Entry 4 is the blue key with a nonzero top byte, which must not stop it from
    // being skipped.
    src->palette[3] = 0x00112233;
    src->palette[4] = 0x990000FF;
    blendcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 1, 1, c.ratio);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.what;
    // The rectangle is marked even in the rows where the pixel is skipped or the pairing draws
    // nothing.
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}})) << c.what;
  }
}

// Source 3 × 2 whose pixel (x, y) holds 0x01000000 + (y << 8) + x, destination 4 × 3.
TEST(Blendcopy, PointsMoveTogetherAndEmptyClipsMarkNothing) {
  // In the first row dx −1 becomes 0, taking sx to 1 and w to 2. Then sy −1 becomes 0, taking dy
  // to 1 and h to 2. So source (1, 0), value 0x001, lands at destination (0, 1), and the marks
  // show the clipped rectangle rather than the one passed in.
  struct Case {
    std::int32_t sx, sy, dx, dy, w, h;
    std::vector<std::uint32_t> dest;
    std::vector<Point> marks;
  };
  const std::vector<std::uint32_t> untouched(12, 0x01FFFFFE);
  // No source pixel holds this value and its alpha is not 0, so an untouched pixel cannot be taken
  // for a copied one.
  const std::uint32_t u = 0x01FFFFFE;
  const Case kCases[] = {
      // dx < 0 moves every point right; then sy < 0 moves every point down.
      {0, -1, -1, 0, 3, 3, {u, u, u, u, 0x001, 0x002, u, u, 0x101, 0x102, u, u}, {{0, 1}, {2, 3}}},
      {2, 1, 3, 2, 5, 5, {u, u, u, u, u, u, u, u, u, u, u, 0x102}, {{3, 2}, {4, 3}}},
      {0, 0, 4, 0, 2, 2, untouched, {}},   // clipped width 0
      {3, 0, 0, 0, 2, 2, untouched, {}},   // clipped at the source's right edge
      {0, 0, 0, 0, 0, 2, untouched, {}},
      {0, 0, 0, 0, 2, -1, untouched, {}},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = make_frame(3, 2, 32);
    for (std::int32_t y = 0; y < 2; ++y)
      for (std::int32_t x = 0; x < 3; ++x) set(*src, x, y, 0x01000000 + (std::uint32_t(y) << 8) + std::uint32_t(x));
    auto dst = make_frame(4, 3, 32);
    fill(*dst, u);
    // Ratio 256 stores the source's colour exactly with alpha 0. The expected values are therefore
    // the source coordinates without their leading 0x01.
    blendcopy(d.ctx, *src, c.sx, c.sy, *dst, c.dx, c.dy, c.w, c.h, 256);
    EXPECT_EQ(pixels(*dst), c.dest) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
    EXPECT_EQ(d.marks(), c.marks) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
  }
}

// Drawing source1 over source2 in place at ratio r must equal the swapped call at 256 − r into a
// separate frame: here 64 against 192.
TEST(Acopy, DestAsSource2SwapsTheSources) {
  for (const bool mmx : {false, true}) {
    for (const std::int32_t bits : {32, 8}) {
      Drawing d;
      auto p = make_frame(2, 1, 32);
      auto q = make_frame(2, 1, bits);
      // The first call overwrites q, so the second needs a copy of q as it was before.
      auto q_copy = make_frame(2, 1, bits);
      auto out = make_frame(2, 1, bits);
      for (Frame* f : {q.get(), q_copy.get()}) {
        f->palette[0x77] = 0x00A0B0C0;
        set(*f, 0, 0, bits == 32 ? 0x8899AABB : 0x77);
        set(*f, 1, 0, bits == 32 ? 0x00FF00FF : 0x77);
      }
      set(*p, 0, 0, 0x11223344);
      set(*p, 1, 0, 0x40506070);
      acopy(d.ctx, *p, 0, 0, *q, 0, 0, *q, 0, 0, 2, 1, 64, mmx);
      acopy(d.ctx, *q_copy, 0, 0, *p, 0, 0, *out, 0, 0, 2, 1, 192, mmx);
      EXPECT_EQ(pixels(*q), pixels(*out)) << mmx << " " << bits;
    }
  }
  // MMX off between frames without alpha: B + ⌊(C − B) × r / 256⌋ with B = dest, r = 192.
  Drawing d;
  auto p = single(32, 0, 0x11223344);
  auto q = single(32, 0, 0x8899AABB);
  acopy(d.ctx, *p, 0, 0, *q, 0, 0, *q, 0, 0, 1, 1, 64, false);
  // The floor is visible in red: 0x99 + ⌊(0x22 − 0x99) × 192 / 256⌋ = 153 + ⌊−89.25⌋ = 63 = 0x3F.
  // Rounding toward zero would give 0x40.
  EXPECT_EQ(at(*q, 0, 0), 0x003F5061u);
}

// The colours and the ratio are those of the 64 row in the first Blendcopy test, so the result
// must be the same 0x002C3034. The point (50, 50) lies outside the 1 × 1 frame, so using it would
// show.
TEST(Acopy, DestAsSource1IsBlendcopy) {
  Drawing d;
  auto a = single(32, 0, 0x7F102030);
  auto b = single(32, 0, 0x00806040);
  // x1, y1 are not used.
  acopy(d.ctx, *a, 50, 50, *b, 0, 0, *a, 0, 0, 1, 1, 64, true);
  EXPECT_EQ(at(*a, 0, 0), 0x002C3034u);
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}}));
  // Empty clip: no marks, as blendcopy.
  acopy(d.ctx, *a, 0, 0, *b, 0, 0, *a, 1, 0, 1, 1, 64, true);
  EXPECT_EQ(d.marks().size(), 2u);
}

// White over white comes out as 0xFE because the two weights add up to 255 while the shift divides
// by 256: (255 × 128 + 255 × 127) >> 8 = 254. Alpha stays at 0xFF. Where the total f is 0 there is
// nothing to divide by and the pixel becomes 0.
TEST(Acopy, CrossfadeOfAlphaFrames) {
  struct Case {
    std::uint32_t b, c;
    std::int32_t ratio;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF, 128, 0xFFFEFEFE},  // f = 65025, k = 258, weights 128 and 127
      {0x00FFFFFF, 0x00FFFFFF, 128, 0x00000000},  // f = 0
      {0xFF000000, 0x80FF8040, 0, 0xFF000000},
      // A ratio of 256 weighs as 255: source2 alone.
      {0xFFFFFFFF, 0xFFFFFFFF, 256, 0xFFFEFEFE},
      {0xFF00FF00, 0x00FFFFFF, 300, 0x00000000},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto b = single(32, 2, c.b);
    auto cc = single(32, 2, c.c);
    // None of the results depend on this old value: the crossfade replaces the destination and
    // does not blend with it.
    auto dst = single(32, 2, 0x12345678);
    acopy(d.ctx, *b, 0, 0, *cc, 0, 0, *dst, 0, 0, 1, 1, c.ratio, false);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << std::hex << c.b << " " << c.c << " " << std::dec << c.ratio;
  }
}

TEST(Acopy, CrossfadeClipsToTheDestinationOnly) {
  // Offset j in the rectangle reads b at j and c at j − 2 and writes dst at j − 1. At j = 1 only b
  // has a pixel, and its alpha 255 weighed by 127 of 255 gives 0x7F. At j = 2 only c has one, and
  // its alpha 0x80 weighed by 128 of 255 gives 0x40.
  Drawing d;
  auto b = make_frame(2, 1, 32, 2);
  auto c = make_frame(2, 1, 32, 2);
  auto dst = make_frame(5, 1, 32, 2);
  // The nonzero fill shows that columns 3 and 4, which neither source covers, are written with 0
  // and not left alone.
  fill(*dst, 0x12345678);
  set(*b, 1, 0, 0xFF112233);
  set(*c, 0, 0, 0x80445566);
  set(*c, 1, 0, 0xFF445566);
  // Dest x −1 is clipped away; x 0: B only; x 1 and 2: C only; x 3 and 4: neither.
  acopy(d.ctx, *b, 0, 0, *c, -2, 0, *dst, -1, 0, 6, 1, 128, false);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x7F112233, 0x40445566, 0x80445566, 0, 0}));
  // The rectangle is marked as given.
  EXPECT_EQ(d.marks(), (std::vector<Point>{{-1, 0}, {5, 1}}));
}

// The sources have no alpha mode here, so an alpha destination gets the same mix as a plain one.
// With MMX the top byte is mixed like a colour: (0x80 × 192 + 0x40 × 64) >> 8 = 112 = 0x70.
TEST(Acopy, FramesNotAllWithAlpha) {
  struct Case {
    bool mmx;
    std::int32_t dst_mode;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {true, 0, 0x700C1824},   // every byte (B × 192 + C × 64) >> 8
      {false, 0, 0x000C1824},  // the same colour, alpha 0
      {true, 2, 0x700C1824},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto b = single(32, 0, 0x80102030);
    auto cc = single(32, 0, 0x40000000);
    auto dst = single(32, c.dst_mode, 0xFFFFFFFF);
    acopy(d.ctx, *b, 0, 0, *cc, 0, 0, *dst, 0, 0, 1, 1, 64, c.mmx);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.mmx << " " << c.dst_mode;
  }
}

// Source1's index goes through its palette before the mix, so at ratio 128 red is (0x10 + 0x30) /
// 2 = 0x20. The blue key ignores the top byte 0xEE. For equal colours the alpha 0x77 survives, so
// that pixel is stored and not mixed.
TEST(Acopy, WithAnIndexedFrame) {
  struct Case {
    std::int32_t dst_bits;
    std::uint8_t index;
    std::uint32_t c, expected;
  };
  const Case kCases[] = {
      {32, 1, 0x00305070, 0x00203850},
      {8, 1, 0x00305070, 0x50},        // the blue result
      {32, 1, 0xEE0000FF, 0x99999999},  // the blue key of source2 is skipped
      {32, 2, 0x77102030, 0x77102030},  // equal colours are stored as they are
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto b = single(8, 0, c.index);
    b->palette[1] = 0x00102030;
    b->palette[2] = 0x77102030;
    auto cc = single(32, 0, c.c);
    auto dst = single(c.dst_bits, 0, 0x99999999);
    acopy(d.ctx, *b, 0, 0, *cc, 0, 0, *dst, 0, 0, 1, 1, 128, true);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << std::hex << c.c;
  }
}

// The point (3, 4) lies outside the 1 × 1 destination, so no pixel changes, yet the full rectangle
// is marked. With the destination as source1, an empty clip marks nothing.
TEST(Acopy, ThreeFramesMarkTheRectangleAsGiven) {
  Drawing d;
  auto b = single(32, 0, 0);
  auto c = single(32, 0, 0);
  auto dst = single(32, 0, 0x01020304);
  acopy(d.ctx, *b, 0, 0, *c, 0, 0, *dst, 3, 4, 2, 2, 128, false);
  EXPECT_EQ(at(*dst, 0, 0), 0x01020304u);
  EXPECT_EQ(d.marks(), (std::vector<Point>{{3, 4}, {5, 6}}));
}

// The weight of source1 is (base + mask) × gain limited to 0..255. With mask 100, base −36 and
// gain 1 it is 64. An indexed frame on either side selects the other path, where the rows also use
// offset.
struct MaskCase {
  const char* what;
  std::int32_t dst_bits, src1_bits;
  bool mmx;
  std::int32_t base, offset, gain;
  std::uint32_t expected;
};

// Source1 0x00FF0000 (red), source2 0x000000FF (blue), mask byte 100.
TEST(Acmcopy, ThresholdCurveOnEachPath) {
  // At D 64 the two 32-bit paths differ by one in blue: 255 + ⌊−255 × 64 / 256⌋ = 191 = 0xBF
  // without MMX, but (255 × 191) >> 8 = 190 = 0xBE with it. The indexed path treats 255 as full
  // weight, so u 51 is exactly one fifth: 0x33 of red and 0xCC of blue.
  const MaskCase kCases[] = {
      {"32-bit, D 0", 32, 32, false, 0, 0, 0, 0x000000FF},
      {"32-bit, D clamped up", 32, 32, false, 0, 0, -3, 0x000000FF},
      {"32-bit, D 64", 32, 32, false, -36, 0, 1, 0x003F00BF},
      {"32-bit MMX, D 64", 32, 32, true, -36, 0, 1, 0x003F00BE},
      {"32-bit, D clamped down", 32, 32, false, 0, 0, 1000, 0x00FE0000},
      {"indexed, u 0", 32, 8, false, -100, 0, 1, 0xAA0000FF},
      {"indexed, u 51 with offset", 32, 8, false, 0, -49, 1, 0x003300CC},
      {"indexed, offset rotates", 32, 8, false, 0, 207, 1, 0x003300CC},  // (207 + 100) mod 256 = 51
      {"indexed, u 255", 32, 8, false, 155, 0, 1, 0xBBFF0000},
      {"indexed dest, u 51", 8, 32, false, 0, -49, 1, 0xCC},
  };
  for (const MaskCase& c : kCases) {
    Drawing d;
    auto s1 = single(c.src1_bits, 0, c.src1_bits == 32 ? 0x00FF0000 : 5);
    s1->palette[5] = 0xBBFF0000;
    // The top bytes 0xAA here and 0xBB in the palette show that the indexed path stores a source
    // unchanged, alpha included, at u 0 and u 255.
    auto s2 = single(32, 0, c.src1_bits == 32 ? 0x000000FF : 0xAA0000FF);
    if (c.dst_bits == 8) set(*s2, 0, 0, 0x000000FF);
    auto mask = single(8, 0, 100);
    auto dst = single(c.dst_bits, 0, 0x12345678);
    acmcopy(d.ctx, *s1, 0, 0, *s2, 0, 0, mask.get(), 0, 0, *dst, 0, 0, 1, 1, c.base, c.offset, c.gain, c.mmx);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.what;
  }
}

// Gain 0 cancels the mask, the base 77 and the offset 9, so source1 must not show at all. What
// remains is how each path stores source2 at full weight.
TEST(Acmcopy, GainZeroGivesSource2) {
  struct Case {
    std::int32_t src1_bits;
    bool mmx;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {8, false, 0x80402010},   // the other path: source2's colour as it is
      {32, false, 0x00402010},  // source2's colour channels, alpha 0
      {32, true, 0x7F3F1F0F},   // (source2 × 255) >> 8 in every byte
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto s1 = make_frame(3, 1, c.src1_bits);
    fill(*s1, c.src1_bits == 32 ? 0xFFFFFFFF : 0xFF);
    auto s2 = make_frame(3, 1, 32);
    fill(*s2, 0x80402010);
    // Low, middle and high mask bytes must all give the same pixel, which shows that the mask no
    // longer matters.
    auto mask = make_frame(3, 1, 8);
    set(*mask, 0, 0, 0);
    set(*mask, 1, 0, 128);
    set(*mask, 2, 0, 255);
    auto dst = make_frame(3, 1, 32);
    acmcopy(d.ctx, *s1, 0, 0, *s2, 0, 0, mask.get(), 0, 0, *dst, 0, 0, 3, 1, 77, 9, 0, c.mmx);
    EXPECT_EQ(pixels(*dst), std::vector<std::uint32_t>(3, c.expected)) << c.src1_bits << " " << c.mmx;
  }
}

// The start address follows the mask's own depth, so (1, 1) is the first byte of the 32-bit pixel
// there. From then on each column moves one byte, not one pixel, giving 0x40 and then 0x33. The 9
// × 9 size is clipped to the two pixels left from (1, 1).
TEST(Acmcopy, MaskIsReadByteByByteWhateverItsDepth) {
  Drawing d;
  auto s1 = make_frame(3, 2, 32);
  fill(*s1, 0x000000FF);
  auto s2 = make_frame(3, 2, 32);
  auto mask = make_frame(4, 2, 32);
  set(*mask, 1, 1, 0x11223340);  // bytes 0x40, 0x33, 0x22, 0x11
  auto dst = make_frame(3, 2, 32);
  acmcopy(d.ctx, *s1, 1, 1, *s2, 1, 1, mask.get(), 1, 1, *dst, 1, 1, 9, 9, 0, 0, 1, false);
  // C + ⌊(B − C) × D / 256⌋ with D 64, then 51.
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0, 0, 0, 0, 0x3F, 0x32}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{1, 1}, {3, 2}}));
}

// Unlike blendcopy, acmcopy marks even when it draws nothing, and the second point is the first
// plus the clipped size. That size can be negative: dx 0 with w −3 marks up to x = −3.
TEST(Acmcopy, EmptyClipsAndMissingMasksStillMark) {
  struct Case {
    bool mask;
    std::int32_t dx, w;
    std::vector<Point> marks;
  };
  const Case kCases[] = {
      {true, 2, 5, {{2, 0}, {2, 1}}},   // clipped width 0
      {true, 0, -3, {{0, 0}, {-3, 1}}},  // a negative size is marked as it is clipped
      {false, 0, 2, {{0, 0}, {0, 0}}},  // no mask: no pixels to mix
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto s1 = make_frame(2, 1, 32);
    fill(*s1, 0x00FFFFFF);
    auto s2 = make_frame(2, 1, 32);
    auto mask = make_frame(2, 1, 8);
    auto dst = make_frame(2, 1, 32);
    // With gain 0 a stray write would store source2, which is 0 here, so this fill reveals it.
    fill(*dst, 0x12345678);
    acmcopy(d.ctx, *s1, 0, 0, *s2, 0, 0, c.mask ? mask.get() : nullptr, 0, 0, *dst, c.dx, 0, c.w, 1, 0, 0, 0,
            false);
    EXPECT_EQ(pixels(*dst), std::vector<std::uint32_t>(2, 0x12345678)) << c.dx << " " << c.w;
    EXPECT_EQ(d.marks(), c.marks) << c.dx << " " << c.w;
  }
}

// Source columns are j × source width / destination width, rounded down. Column 2 takes source1
// column 2 × 2 / 4 = 1, green, and with mask 51 mixes one fifth of it into blue: 0x000033CC. The
// marks keep the width of 4 although the last column falls outside.
TEST(AcmcopyScaled, SamplesEachInputFromItsOwnRectangle) {
  Drawing d;
  auto s1 = make_frame(2, 1, 32);
  set(*s1, 0, 0, 0x00FF0000);
  set(*s1, 1, 0, 0x0000FF00);
  auto s2 = make_frame(1, 1, 32);
  set(*s2, 0, 0, 0x000000FF);
  auto mask = make_frame(4, 1, 8);
  const std::uint32_t bytes[] = {0, 255, 51, 0};
  for (std::int32_t x = 0; x < 4; ++x) set(*mask, x, 0, bytes[x]);
  auto dst = make_frame(4, 2, 32);
  fill(*dst, 0x12345678);
  // Column j takes mask j, source1 j / 2 and source2 j / 4; the last column lands outside.
  acmcopy_scaled(d.ctx, *dst, 1, 0, 4, 1, *s1, 0, 0, 2, 1, *s2, 0, 0, 1, 1, *mask, 0, 0, 4, 1, 0, 0, 1);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x12345678, 0x000000FF, 0x00FF0000, 0x000033CC, 0x12345678,
                                                      0x12345678, 0x12345678, 0x12345678}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{1, 0}, {5, 1}}));
  // Reads outside a source give 0.
  acmcopy_scaled(d.ctx, *dst, 0, 1, 1, 1, *s1, 0, 0, 1, 1, *s2, 5, 0, 1, 1, *mask, 0, 0, 1, 1, 0, 0, 1);
  EXPECT_EQ(at(*dst, 0, 1), 0u);
}

TEST(AcmcopyScaled, WideScalingDoesNotOverflow) {
  // From j = 32768 on, j × 65536 no longer fits in a signed 32-bit integer. The last column gives
  // 65535 × 65536 = 4294901760, so the product must be wider.
  constexpr std::int32_t kWide = 65536;
  Drawing d;
  auto s1 = make_frame(1, 1, 8);
  set(*s1, 0, 0, 0xEE);
  // The indexed destination stores the low byte of the colour, so this entry makes the result
  // equal the index. Only the last mask byte is 255, so 0xEE belongs in the last column alone.
  s1->palette[0xEE] = 0xEE;
  auto s2 = make_frame(1, 1, 8);
  auto mask = make_frame(kWide, 1, 8);
  set(*mask, kWide - 1, 0, 255);
  auto dst = make_frame(kWide, 1, 8);
  // j × mw reaches 2^32: the mask is sampled at j itself.
  acmcopy_scaled(d.ctx, *dst, 0, 0, kWide, 1, *s1, 0, 0, 1, 1, *s2, 0, 0, 1, 1, *mask, 0, 0, kWide, 1, 0, 0, 1);
  EXPECT_EQ(at(*dst, kWide - 1, 0), 0xEEu);
  EXPECT_EQ(at(*dst, kWide - 2, 0), 0u);
}

// Hostile rectangles: nothing outside the destination's pixels ever changes, and a
// rectangle that covers everything draws the same as the frame's own size.
TEST(BlendingCopies, HostileRectanglesStayInside) {
  struct Case {
    std::int32_t sx, sy, dx, dy, w, h;
  };
  const Case kCases[] = {
      {kMin, kMin, kMax, kMax, kMax, kMax}, {kMax, kMax, kMin, kMin, kMax, kMax}, {0, 0, 0, 0, kMax, kMax},
      {-3, -3, 0, 0, kMax, kMin},           {0, 0, kMin, 0, kMax, 1},             {1, 1, 1, 1, kMin, kMin},
      {kMax, 0, kMin, 0, kMax, 2},          {kMin, 0, 0, 0, kMax, kMax},          {-1, -1, -1, -1, kMax, kMax},
  };
  for (const Case& c : kCases) {
    for (int op = 0; op < 4; ++op) {
      Drawing d;
      auto s1 = make_frame(3, 3, 32);
      // For op 1 source2 and the destination have alpha but source1 does not, so acopy runs its
      // mix for frames that do not all have alpha.
      auto s2 = make_frame(3, 3, 32, op == 1 ? 2 : 0);
      auto mask = make_frame(3, 3, 8);
      fill(*s1, 0x00808080);
      fill(*s2, 0x00404040);
      fill(*mask, 200);
      auto dst = make_frame(3, 3, 32, op == 1 ? 2 : 0);
      fill(*dst, 0x11111111);
      // The whole allocation is compared, not just the pixels, so a write slightly before or after
      // them is caught as well.
      const auto before = testing::storage(*dst);
      const auto run = [&](Frame& target, std::int32_t sx, std::int32_t sy, std::int32_t dx, std::int32_t dy,
                           std::int32_t w, std::int32_t h) {
        switch (op) {
          case 0: blendcopy(d.ctx, *s1, sx, sy, target, dx, dy, w, h, 128); break;
          case 1: acopy(d.ctx, *s1, sx, sy, *s2, sx, sy, target, dx, dy, w, h, 128, true); break;
          case 2: acmcopy(d.ctx, *s1, sx, sy, *s2, sx, sy, mask.get(), sx, sy, target, dx, dy, w, h, 0, 0, 1,
                          false); break;
          default:
            acmcopy_scaled(d.ctx, target, dx, dy, w, h, *s1, sx, sy, w, h, *s2, sx, sy, w, h, *mask, sx, sy, w, h, 0,
                           0, 1);
        }
      };
      run(*dst, c.sx, c.sy, c.dx, c.dy, c.w, c.h);
      const auto after = testing::storage(*dst);
      const std::size_t start = static_cast<std::size_t>(dst->pixels - dst->storage.get());
      // The range is 3 rows of 3 pixels of 4 bytes, 36 in all, with no gaps between rows.
      const std::size_t end = start + 3 * 3 * 4;
      for (std::size_t i = 0; i < after.size(); ++i)
        if (i < start || i >= end) {
          ASSERT_EQ(after[i], before[i]) << op << " byte " << i;
        }
      // Only the row with all points at 0 and both sizes kMax covers the frame from its origin, so
      // only there must clipping give the same picture as a 3 × 3 call.
      if (c.sx == 0 && c.dx == 0 && c.w == kMax && c.h == kMax && op != 3) {
        auto sane = make_frame(3, 3, 32, op == 1 ? 2 : 0);
        fill(*sane, 0x11111111);
        run(*sane, 0, 0, 0, 0, 3, 3);
        EXPECT_EQ(pixels(*dst), pixels(*sane)) << op;
      }
    }
  }
}

}  // namespace
}  // namespace kobu::gfx

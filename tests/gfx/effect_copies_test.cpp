#include "gfx/effect_copies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/pixel_stores.h"
#include "gfx/plain_copies.h"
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

// A frame whose pixel (x, y) holds (y << 8) | x | base, alpha 0 (so blend stores copy it).
std::unique_ptr<Frame> numbered(std::int32_t w, std::int32_t h, std::uint32_t base = 0) {
  auto f = make_frame(w, h, 32);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) set(*f, x, y, base | static_cast<std::uint32_t>(y << 8 | x));
  return f;
}

std::unique_ptr<Frame> row(std::int32_t bits, std::int32_t mode, const std::vector<std::uint32_t>& values) {
  auto f = make_frame(static_cast<std::int32_t>(values.size()), 1, bits, mode);
  for (std::size_t x = 0; x < values.size(); ++x) set(*f, static_cast<std::int32_t>(x), 0, values[x]);
  return f;
}

TEST(ReciprocalTable, FilledOnFirstUse) {
  ReciprocalTable t;
  EXPECT_FALSE(t.filled());
  EXPECT_EQ(t[0], 65536u);
  EXPECT_TRUE(t.filled());
  EXPECT_EQ(t[1], 65536u);
  EXPECT_EQ(t[3], 21845u);
  EXPECT_EQ(t[255], 257u);
  EXPECT_EQ(t[256], 256u);
}

TEST(Mozcopy, SizeBelowTwoIsAPlainCopyInEveryMode) {
  for (std::int32_t size : {-3, 0, 1}) {
    for (std::int32_t mode : {0, 1, 2, 3, 9}) {
      Drawing a, b;
      auto src = numbered(5, 4, 0x80000000);
      auto expected = make_frame(4, 3, 32);
      auto dst = make_frame(4, 3, 32);
      copy(a.ctx, *src, 1, 1, *expected, -1, 0, 4, 4);
      mozcopy(b.ctx, *src, 1, 1, *dst, -1, 0, 4, 4, size, mode);
      EXPECT_EQ(pixels(*dst), pixels(*expected)) << size << " " << mode;
      EXPECT_EQ(b.marks(), a.marks()) << size << " " << mode;
    }
  }
}

TEST(Mozcopy, UnknownModeDrawsNothing) {
  Drawing d;
  auto src = numbered(4, 4, 0x100000);
  auto dst = make_frame(4, 4, 32);
  fill(*dst, 0x77);
  mozcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 4, 4, 2, 4);
  EXPECT_EQ(pixels(*dst), std::vector<std::uint32_t>(16, 0x77));
  EXPECT_TRUE(d.marks().empty());
}

TEST(Mozcopy, TileFlipTurnsEachBlockShiftedByOne) {
  Drawing d;
  auto src = numbered(6, 3);
  auto dst = make_frame(5, 2, 32);
  fill(*dst, 0x00AAAAAA);
  mozcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 9, 9, 2, 0);
  // Columns 2, 1, 4, 3 and 6 (outside: 0); rows 2 and 1.
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x202, 0x201, 0x204, 0x203, 0, 0x102, 0x101, 0x104, 0x103, 0}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {5, 2}}));
}

// The row loops of the flip and triangle mosaics between two frames against the pixel by
// pixel walk, which a copy within one frame takes: the picture in the frame's top half is
// drawn into its bottom half, which no read reaches, with random offsets, sizes, block
// sizes and clips, over random pixels (alpha 0, 255 and between).
TEST(Mozcopy, RowLoopsGiveThePixelByPixelBytes) {
  std::mt19937 rng(12);
  const auto between = [&](int lo, int hi) { return lo + static_cast<std::int32_t>(rng() % (hi - lo + 1)); };
  for (int round = 0; round < 400; ++round) {
    auto one = make_frame(between(1, 40), 80, 32, 2);
    for (std::int32_t y = 0; y < one->height; ++y)
      for (std::int32_t x = 0; x < one->width; ++x) {
        const auto v = static_cast<std::uint32_t>(rng());
        set(*one, x, y, rng() % 3 == 0 ? v & 0x00FFFFFF : rng() % 3 == 0 ? v | 0xFF000000 : v);
      }
    auto source = make_frame(one->width, one->height, 32, 2);
    auto dest = make_frame(one->width, one->height, 32, 2);
    std::memcpy(source->pixels, one->pixels, one->storage_size - (one->pixels - one->storage.get()));
    std::memcpy(dest->pixels, one->pixels, one->storage_size - (one->pixels - one->storage.get()));
    const std::int32_t sx = between(-5, 5), sy = between(-5, 3), dx = between(-5, 5), dy = between(40, 45);
    const std::int32_t w = between(1, 45), h = between(1, 25), size = between(2, 8);
    const std::int32_t mode = round % 4;
    Drawing a, b;
    mozcopy(a.ctx, *source, sx, sy, *dest, dx, dy, w, h, size, mode);
    mozcopy(b.ctx, *one, sx, sy, *one, dx, dy, w, h, size, mode);
    ASSERT_EQ(pixels(*dest), pixels(*one)) << "round " << round << " mode " << mode << " source " << sx << ","
                                           << sy << " dest " << dx << "," << dy << " " << w << "x" << h << " size "
                                           << size;
    EXPECT_EQ(a.marks(), b.marks());
  }
}

TEST(Mozcopy, TileFlipSkipsOffsetsLeftOfBothFrames) {
  Drawing d;
  auto src = numbered(6, 3);
  auto dst = row(32, 0, {0x55, 0x66});
  mozcopy(d.ctx, *src, -1, 0, *dst, 0, 0, 3, 1, 2, 0);
  // w is limited to 2 by the destination; offset 0 (source x −1) is skipped and offset 1
  // reads column −1 + 2 × 1 − 1 of row 2.
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x55, 0x200}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {2, 1}}));
}

TEST(Mozcopy, CentredMosaicOfNineColumnsInBlocksOfFour) {
  Drawing d;
  auto src = numbered(9, 1, 0x100000);
  auto dst = make_frame(9, 1, 32);
  mozcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 9, 1, 4, 1);
  // Blocks 0..3, 4..7 and 8, each filled with its centre value.
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x100002, 0x100002, 0x100002, 0x100002, 0x100006, 0x100006,
                                                       0x100006, 0x100006, 0x100008}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {4, 1}, {4, 0}, {8, 1}, {8, 0}, {9, 1}, {0, 0}, {9, 1}}));
}

TEST(Mozcopy, CentredMosaicClipsTheSourceFirst) {
  Drawing d;
  auto src = numbered(3, 1, 0x100000);
  auto dst = make_frame(4, 1, 32);
  mozcopy(d.ctx, *src, -1, 0, *dst, 0, 0, 5, 1, 2, 1);
  // sx −1 moves dx to 1 and leaves w 3: blocks 0 (width 1) and 1..2 of the source.
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0, 0x100000, 0x100002, 0x100002}));
  EXPECT_EQ(d.marks().back(), (Point{4, 1}));
}

TEST(Mozcopy, EdgeTrianglesTakeTheirEdgeMidpoint) {
  struct Case {
    std::int32_t j, i;          // offset in the rectangle
    std::int32_t sx, sy;        // source point read
  };
  const Case kCases[] = {
      {1, 0, 3, 1},  // top triangle: (2, 0) of its block
      {5, 4, 7, 5},  // top triangle of block (1, 1)
      {0, 1, 1, 3},  // left
      {0, 0, 1, 3},  // the corner: b ≥ a, a + b < size
      {3, 2, 5, 3},  // right: one pixel past the block
      {2, 3, 3, 5},  // bottom: one pixel below the block
      {2, 2, 3, 5},  // on the second diagonal: bottom
  };
  Drawing d;
  auto src = numbered(16, 16);
  auto dst = make_frame(8, 8, 32);
  mozcopy(d.ctx, *src, 1, 1, *dst, 0, 0, 8, 8, 4, 2);
  for (const Case& c : kCases)
    EXPECT_EQ(at(*dst, c.j, c.i), at(*src, c.sx, c.sy)) << c.j << "," << c.i;
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {8, 8}}));
}

TEST(Mozcopy, EdgeTrianglesReadZeroOutsideTheSource) {
  Drawing d;
  auto src = numbered(4, 4, 0x10000);
  auto dst = make_frame(4, 4, 32);
  fill(*dst, 0x55);
  mozcopy(d.ctx, *src, 0, 0, *dst, -1, 0, 5, 4, 4, 2);
  // Offset (3, 2) lands at (2, 2) and reads (4, 2), outside.
  EXPECT_EQ(at(*dst, 2, 2), 0u);
  EXPECT_EQ(at(*dst, 0, 0), 0x10002u);  // offset (1, 0): top midpoint (2, 0)
}

TEST(Mozcopy, AverageMosaicCountsOutsidePointsAsWhite) {
  Drawing d;
  auto src = row(32, 0, {0x00102030, 0xFF203040, 0x00000009});
  auto dst = make_frame(4, 1, 32);
  fill(*dst, 0xFFFFFFFF);
  mozcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 4, 1, 2, 3);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x00182838, 0x00182838, 0x007F7F84, 0x007F7F84}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {2, 1}, {2, 0}, {4, 1}, {0, 0}, {4, 1}}));
}

TEST(Mozcopy, HugeRectanglesVisitOnlyTheBlocksThatTouchTheDestination) {
  // A width of 2^31 − 1 lays out a billion blocks; only the three over the frame count.
  // The middle 0x3FFFFFFF is odd, so the first visible block is one pixel wide.
  for (const std::int32_t mode : {1, 3}) {
    Drawing d;
    auto src = row(32, 0, {0x00102030, 0x00203040, 0x00304050, 0x00000002});
    auto dst = make_frame(4, 1, 32);
    mozcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 0x7FFFFFFF, 1, 2, mode);
    const std::vector<std::uint32_t> expected =
        mode == 3 ? std::vector<std::uint32_t>{0x00102030, 0x00283848, 0x00283848, 0x007F7F80}
                  // The centred mosaic clips to the source: w 4, middle 2, blocks 0..1 and 2..3.
                  : std::vector<std::uint32_t>{0x00203040, 0x00203040, 0x00000002, 0x00000002};
    EXPECT_EQ(pixels(*dst), expected) << "mode " << mode;
  }
}

TEST(Modcopy, IndexedMapMovesByScaledNibbles) {
  struct Case {
    std::int32_t strength;
    std::uint8_t byte;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {16, 0x88, 0x102},       // no movement
      {16, 0x89, 0x103},       // one to the right
      {16, 0x98, 0x202},       // one down
      {16, 0x78, 0x002},       // one up
      {8, 0x8A, 0x103},        // 8 × 2 / 16
      {8, 0x86, 0x101},        // 8 × −2 / 16
      {8, 0x87, 0x102},        // 8 × −1 / 16 truncates to 0
      {16, 0x8F, 0},           // seven to the right: outside reads 0
      {16, 0x00, 0x55},        // index 0 leaves the pixel
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = numbered(5, 3);
    auto map = row(8, 0, {c.byte});
    auto dst = row(32, 0, {0x55});
    modcopy(d.ctx, *src, 2, 1, *map, 0, 0, *dst, 0, 0, 1, 1, c.strength);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.strength << " " << int{c.byte};
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}}));
  }
}

// Between 32-bit frames with a byte map: random pictures, maps (a fifth of the bytes 0),
// strengths, offsets and sizes clipped at every edge of the three frames, every pixel
// against the rule read point by point: index 0 leaves it, any other stores the colour of
// the displaced point, 0 outside the source.
TEST(Modcopy, ByteMapBetweenWideFramesIsTheRuleOnEveryPixel) {
  std::mt19937 rng(21);
  const auto between = [&](int lo, int hi) { return lo + static_cast<std::int32_t>(rng() % (hi - lo + 1)); };
  for (int round = 0; round < 500; ++round) {
    auto src = make_frame(between(1, 30), between(1, 20), 32, round % 2 == 0 ? 0 : 2);
    auto map = make_frame(between(1, 30), between(1, 20), 8);
    auto dst = make_frame(between(1, 30), between(1, 20), 32);
    for (Frame* f : {src.get(), dst.get()})
      for (std::int32_t y = 0; y < f->height; ++y)
        for (std::int32_t x = 0; x < f->width; ++x) set(*f, x, y, static_cast<std::uint32_t>(rng()));
    for (std::int32_t y = 0; y < map->height; ++y)
      for (std::int32_t x = 0; x < map->width; ++x) set(*map, x, y, rng() % 5 == 0 ? 0 : rng() % 256);
    const std::int32_t sx = between(-8, 8), sy = between(-8, 8), mx = between(-8, 8), my = between(-8, 8);
    const std::int32_t dx = between(-8, 8), dy = between(-8, 8), w = between(0, 35), h = between(0, 25);
    const std::int32_t strength = between(-40, 40);
    const std::vector<std::uint32_t> before = pixels(*dst);
    Drawing d;
    modcopy(d.ctx, *src, sx, sy, *map, mx, my, *dst, dx, dy, w, h, strength);
    for (std::int32_t y = 0; y < dst->height; ++y)
      for (std::int32_t x = 0; x < dst->width; ++x) {
        const std::int64_t j = x - dx, i = y - dy;
        const bool covered = j >= 0 && i >= 0 && j < w && i < h && sx + j >= 0 && sy + i >= 0 &&
                             sx + j < src->width && sy + i < src->height && mx + j >= 0 && my + i >= 0 &&
                             mx + j < map->width && my + i < map->height;
        std::uint32_t want = before[static_cast<std::size_t>(y * dst->width + x)];
        if (covered) {
          const std::uint32_t v = at(*map, static_cast<std::int32_t>(mx + j), static_cast<std::int32_t>(my + i));
          if (v != 0) {
            const std::int64_t px = sx + j + std::int64_t{strength} * ((std::int64_t{v} & 15) - 8) / 16;
            const std::int64_t py = sy + i + std::int64_t{strength} * ((std::int64_t{v} >> 4) - 8) / 16;
            want = read_colour(*src, px, py);
          }
        }
        ASSERT_EQ(at(*dst, x, y), want) << "round " << round << " at " << x << "," << y;
      }
  }
}

TEST(Modcopy, ClipsDestinationFirstAndStoresPlainly) {
  Drawing d;
  auto src = row(32, 0, {0x110, 0x80000111});
  auto map = row(8, 0, {0x88, 0x88});
  auto dst = row(32, 0, {0x55, 0x66});
  modcopy(d.ctx, *src, 0, 0, *map, 0, 0, *dst, -1, 0, 2, 1, 16);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x80000111, 0x66}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}}));
}

TEST(Modcopy, TwentyFourBitMapGivesXAndSignedY) {
  struct Case {
    std::uint8_t b0, b1, b2;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {2, 0x10, 0x00, 0x203},  // x + 2, y + 1
      {0, 0xF0, 0xFF, 0x001},  // y − 1
      {0, 0x00, 0x00, 0x101},
      {0xFF, 0xFF, 0xFF, 0x55},  // white: skipped
      {0xFF, 0x00, 0x00, 0},     // x + 255: outside
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = numbered(4, 3);
    auto map = make_frame(1, 1, 24);
    std::uint8_t* m = pixel_address(*map, 0, 0);
    m[0] = c.b0;
    m[1] = c.b1;
    m[2] = c.b2;
    auto dst = row(32, 0, {0x55});
    modcopy(d.ctx, *src, 1, 1, *map, 0, 0, *dst, 0, 0, 1, 1, 16);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << int{c.b0} << " " << int{c.b1} << " " << int{c.b2};
  }
}

TEST(Pscopydiv, DodgeBetweenAlphaFrames) {
  struct Case {
    std::uint32_t layer;
    std::int32_t ratio;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {0x00FFFFFF, 255, 0xFF300001},  // layer alpha 0: k = 256, the source colour
      {0x00FFFFFF, 0, 0xFFABCDEF},    // ratio 0: the destination colour, opaque
      {0xFF80FFFF, 255, 0xFF6000FF},  // k 128 doubles; k 1 saturates (0 stays 0)
      {0xFF80FFFF, 128, 0xFF8566F7},
      {0xFF80FFFF, 300, 0xFF6000FF},  // ratio clamped to 255
  };
  for (const Case& c : kCases) {
    Drawing d;
    ReciprocalTable t;
    auto src = row(32, 0, {0x00300001});
    auto layer = row(32, 2, {c.layer});
    auto dst = row(32, 0, {0x00ABCDEF});
    pscopydiv(d.ctx, t, *src, 0, 0, *layer, 0, 0, *dst, 0, 0, 1, 1, c.ratio);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << std::hex << c.layer << " " << c.ratio;
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}}));
  }
}

TEST(Pscopydiv, DivisionPathWithoutLayerAlpha) {
  struct Case {
    std::int32_t dest_bits, ratio;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {32, 0x40, 0x405F0090},  // ratio as alpha, old value unused
      {32, -5, 0x005F0090},
      {8, 0x40, 0x90},  // the blue result
  };
  for (const Case& c : kCases) {
    Drawing d;
    ReciprocalTable t;
    auto src = row(32, 0, {0x00300090});
    auto layer = row(32, 0, {0x80FF8000});  // no has_alpha: the division path
    auto dst = row(c.dest_bits, 0, {0x12});
    pscopydiv(d.ctx, t, *src, 0, 0, *layer, 0, 0, *dst, 0, 0, 1, 1, c.ratio);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.dest_bits << " " << c.ratio;
  }
}

TEST(Pscopydiv, ClipsAllThreePointsTogether) {
  Drawing d;
  ReciprocalTable t;
  auto src = row(32, 0, {0x00000001, 0x00000002, 0x00000003});
  auto layer = row(32, 2, {0, 0, 0});
  auto dst = row(32, 0, {0x55, 0x66});
  pscopydiv(d.ctx, t, *src, 0, 0, *layer, 1, 0, *dst, -1, 0, 5, 1, 255);
  // dx −1 moves the source to 1 and the layer to 2, leaving one pixel.
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0xFF000002, 0x66}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {1, 1}}));

  Drawing empty;
  pscopydiv(empty.ctx, t, *src, 3, 0, *layer, 0, 0, *dst, 0, 0, 1, 1, 255);
  EXPECT_TRUE(empty.marks().empty());
}

TEST(Cnvcopy, ThirtyTwoBitDestination) {
  struct Case {
    std::int32_t entry;
    std::uint32_t expected;
  };
  const Case kCases[] = {
      {0, 0},
      {0x01000000, 0x01000000},  // past the frame numbers: stored as it is
      {-5, 0xFFFFFFFB},
      {5, 0x22},        // frame 5's value at the same offset (1, 0)
      {6, 0xFFFFFFFF},  // frame 6 has only (0, 0)
      {7, 0xFFFFFFFF},  // names no frame
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto src = row(8, 0, {3, 7});
    auto dst = row(32, 0, {0x99, 0x99});
    auto five = row(32, 0, {0x11, 0x22});
    auto six = row(8, 0, {0x33});
    ConversionTable table{};
    table[3] = 0x01000044;
    table[7] = c.entry;
    cnvcopy(d.ctx, *src, 0, 0, *dst, 0, 0, 2, 1, table, [&](std::int32_t n) -> const Frame* {
      return n == 5 ? five.get() : n == 6 ? six.get() : nullptr;
    });
    EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x01000044, c.expected})) << c.entry;
    EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {2, 1}}));
  }
}

TEST(Cnvcopy, IndexedDestinationTakesTheLowByteAndOutsidePointsAreSkipped) {
  Drawing d;
  auto src = row(8, 0, {7});
  auto dst = row(8, 0, {0x99, 0x98, 0x97});
  ConversionTable table{};
  table[7] = 0x1234;
  cnvcopy(d.ctx, *src, -1, 0, *dst, 0, 0, 3, 1, table, nullptr);
  EXPECT_EQ(pixels(*dst), (std::vector<std::uint32_t>{0x99, 0x34, 0x97}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {3, 1}}));
}

}  // namespace
}  // namespace kobu::gfx

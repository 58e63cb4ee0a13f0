/*
 * Checks uvcopy, which draws a texture through a map whose pixels name the texel to fetch. A map
 * pixel holds u in its low 12 bits and v in the next 12; a 32-bit map adds a top byte that decides
 * whether the pixel is drawn. Map depth also selects the store: 32-bit maps blend by the texel's
 * alpha, 24- and 8-bit maps store the texel as it is. The remaining tests cover clipping and
 * extreme rectangles.
 */
#include "gfx/map_copies.h"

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

// Writes the bytes in memory order, for 24-bit maps: testing::set would store only the first byte
// of such a pixel. The point must lie inside the frame, since pixel_address gives null elsewhere.
void set_bytes(Frame& f, std::int32_t x, std::int32_t y, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  std::uint8_t* p = pixel_address(f, x, y);
  p[0] = b0;
  p[1] = b1;
  p[2] = b2;
}

TEST(Uvcopy, ThirtyTwoBitMapsBlendByTheTextureAlpha) {
  struct Case {
    const char* what;
    std::uint32_t map, texel, dest, expected;
  };
  // The map's top byte is only a switch: 0x01 draws with the texel's full weight of 0x80. In the
  // last case u is 0xFFF, far outside the 4 × 4 texture, so the texel reads 0 and acts like alpha
  // 0.
  const Case kCases[] = {
      // 0x01003002 names (2, 3). Red (255 × 128) / 255 = 128, green (255 × 127) / 255 = 127.
      {"texel (2, 3) blended by its alpha", 0x01003002, 0x80FF0000, 0x0000FF00, 0xFF807F00},
      {"texel alpha 0 keeps the colour, alpha 255", 0x01003002, 0x00FF0000, 0x00123456, 0xFF123456},
      {"map alpha 0 is skipped", 0x00003002, 0x80FF0000, 0x00123456, 0x00123456},
      {"a texel outside reads 0", 0xFF000FFF, 0x80FF0000, 0x00123456, 0xFF123456},
  };
  for (const Case& c : kCases) {
    Drawing d;
    auto texture = make_frame(4, 4, 32, 2);
    set(*texture, 2, 3, c.texel);
    auto map = make_frame(1, 1, 32, 2);
    set(*map, 0, 0, c.map);
    auto dst = make_frame(1, 1, 32);
    set(*dst, 0, 0, c.dest);
    uvcopy(d.ctx, *texture, *map, 0, 0, *dst, 0, 0, 1, 1);
    EXPECT_EQ(at(*dst, 0, 0), c.expected) << c.what;
  }
  // An 8-bit destination is not written by a 32-bit map.
  Drawing d;
  auto texture = numbered(4, 4);
  auto map = make_frame(1, 1, 32);
  set(*map, 0, 0, 0xFF000000);
  auto indexed = make_frame(1, 1, 8);
  uvcopy(d.ctx, *texture, *map, 0, 0, *indexed, 0, 0, 1, 1);
  EXPECT_EQ(at(*indexed, 0, 0), 0u);
}

TEST(Uvcopy, TwentyFourAndEightBitMapsStorePlain) {
  Drawing d;
  // The texture is 40 rows high so that row 35 exists. Its alpha of 0x80 would change the result
  // if these maps blended.
  auto texture = numbered(4, 40, 2, 0x80000000);
  auto map = make_frame(3, 1, 24);
  set_bytes(*map, 0, 0, 2, 0x30, 0x02);  // u = 2, v = 0x02 << 4 | 0x3 = 35
  set_bytes(*map, 1, 0, 0xFF, 0xFF, 0xFF);  // white: skipped
  set_bytes(*map, 2, 0, 9, 0, 0);  // u = 9: outside, stores 0
  auto dst = make_frame(3, 1, 32);
  testing::fill(*dst, 0x11111111);
  uvcopy(d.ctx, *texture, *map, 0, 0, *dst, 0, 0, 3, 1);
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{number(2, 35, 0x80000000), 0x11111111, 0}));

  // Every non-zero byte of an 8-bit map names texel (0, 0).
  auto bytes = make_frame(2, 1, 8);
  set(*bytes, 0, 0, 0);
  set(*bytes, 1, 0, 7);
  // Refilled so that the third pixel, beyond the width of 2, shows it was left alone.
  testing::fill(*dst, 0x11111111);
  uvcopy(d.ctx, *texture, *bytes, 0, 0, *dst, 0, 0, 2, 1);
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{0x11111111, number(0, 0, 0x80000000), 0x11111111}));
}

TEST(Uvcopy, TheMapRectangleClipsAgainstDestinationAndMap) {
  Drawing d;
  auto texture = numbered(4, 4, 2, 0xFF000000);
  auto map = make_frame(3, 1, 32);
  // The top byte 0xFF makes each map pixel count, and the opaque texture makes the blend give the
  // texel itself.
  for (std::int32_t x = 0; x < 3; ++x) set(*map, x, 0, 0xFF000000u | std::uint32_t(x));  // texel (x, 0)
  auto dst = make_frame(3, 1, 32);
  // dx = −1 moves the map right by one; the width 5 − 1 is cut to the map's 2 columns left.
  uvcopy(d.ctx, *texture, *map, 0, 0, *dst, -1, 0, 5, 1);
  EXPECT_EQ(testing::pixels(*dst), (std::vector<std::uint32_t>{number(1, 0, 0xFF000000), number(2, 0, 0xFF000000), 0}));
  EXPECT_EQ(d.marks(), (std::vector<Point>{{0, 0}, {2, 1}}));
}

TEST(Uvcopy, HostileRectanglesStayInsideTheFrames) {
  const std::int32_t kArgs[][6] = {{kMin, kMin, kMax, kMax, kMax, kMax}, {kMax, kMax, kMin, kMin, kMax, kMax},
                                   {-1, -1, -1, -1, kMax, kMax}, {0, 0, kMin, 0, kMax, 1}};
  for (const auto& a : kArgs) {
    Drawing d;
    auto texture = numbered(3, 3);
    auto map = make_frame(3, 3, 32);
    // No map pixel is skipped, and texel (4095, 4095) lies outside the texture, which sets the
    // destination's alpha to 255. A stray write would therefore leave a non-zero byte in the
    // slack.
    testing::fill(*map, 0xFFFFFFFF);
    auto dst = make_frame(3, 3, 32);
    const auto before = testing::storage(*dst);
    uvcopy(d.ctx, *texture, *map, a[0], a[1], *dst, a[2], a[3], a[4], a[5]);
    EXPECT_TRUE(testing::slack_unchanged(*dst, before));
  }
}

}  // namespace
}  // namespace kobu::gfx

/*
 * Checks how one colour word lands in a frame at each pixel depth: stored plainly, blended under
 * several treatments of alpha, or ignored. Tables of pixel, value and expected result drive the
 * 32-bit and alpha-over cases, with results worked out by hand so that a change of rounding shows
 * as a channel off by one. The other tests cover 8-bit and 16-bit frames, the lazily filled delta
 * table and the green key.
 */
#include "gfx/pixel_stores.h"

#include <gtest/gtest.h>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::at;
using testing::make_frame;
using testing::set;

TEST(PixelStores, ThirtyTwoBitFrames) {
  BlendDeltaTable table;
  auto f = make_frame(1, 1, 32);
  std::uint8_t* p = pixel_address(*f, 0, 0);
  struct Case {
    const char* store;
    std::uint32_t pixel, value, expected;
  };
  const Case kCases[] = {
      {"plain", 0x11223344, 0x80FFFFFF, 0x80FFFFFF},
      // Alpha 0 replaces the pixel, alpha byte included.
      {"blend", 0xFF000000, 0x00123456, 0x00123456},
      // (255 × 128 + 0 × 127) / 255 = 128, the pixel's alpha kept.
      {"blend", 0xFF000000, 0x80FFFFFF, 0xFF808080},
      // Source 100, pixel 200, alpha 100: (100 × 100 + 200 × 155) / 255 = 160.
      {"blend", 0x20C8C8C8, 0x64646464, 0x20A0A0A0},
      {"blend-only", 0x11223344, 0x00FFFFFF, 0x11223344},
      {"blend-only", 0x7F000000, 0xFF00FF00, 0x7F00FF00},
      // 200 + (100 × (100 − 200)) / 255 = 200 − 39 = 161, alpha 255.
      {"opaque", 0x20C8C8C8, 0x64646464, 0xFFA1A1A1},
      {"opaque", 0x20C8C8C8, 0x00646464, 0x20C8C8C8},
      {"opaque", 0x00102030, 0xFFABCDEF, 0xFFABCDEF},
  };
  // Each case rewrites the single pixel first, so none depends on what the previous one left
  // behind.
  for (const Case& c : kCases) {
    set(*f, 0, 0, c.pixel);
    const std::string store = c.store;
    // A name other than the first three falls through to opaque_blend, which only returns a word,
    // so load32 and store32 do the memory access around it.
    if (store == "plain") plain_store(*f, p, c.value);
    else if (store == "blend") put_pixel(*f, p, c.value);
    else if (store == "blend-only") put_pixel_blend_only(*f, p, c.value);
    else store32(p, opaque_blend(table, load32(p), c.value));
    EXPECT_EQ(at(*f, 0, 0), c.expected) << std::hex << c.store << " " << c.pixel << " " << c.value;
  }
}

TEST(PixelStores, EightBitFramesKeepTheLowByte) {
  auto f = make_frame(1, 1, 8);
  std::uint8_t* p = pixel_address(*f, 0, 0);
  plain_store(*f, p, 0x12345678);
  EXPECT_EQ(*p, 0x78);
  // The alpha of 128 has no effect at this depth: 0x9A goes in unblended.
  put_pixel(*f, p, 0x80FFFF9A);
  EXPECT_EQ(*p, 0x9A);
  // Alpha 0 would leave a 32-bit pixel alone, but here the byte is still replaced.
  put_pixel_blend_only(*f, p, 0x00000011);
  EXPECT_EQ(*p, 0x11);
}

TEST(PixelStores, OtherDepthsAreNotWritten) {
  auto f = make_frame(2, 1, 16);
  const auto before = testing::storage(*f);
  plain_store(*f, pixel_address(*f, 0, 0), 0xFFFFFFFF);
  put_pixel(*f, pixel_address(*f, 1, 0), 0xFFFFFFFF);
  EXPECT_EQ(testing::storage(*f), before);
}

TEST(AlphaOver, SourceAlphaOverPixelAlpha) {
  struct Case {
    std::uint32_t pixel, value, expected;
  };
  const Case kCases[] = {
      // t = 255 × 128 + 255 × 127 = 65025: alpha 255, channels 128 and 0.
      {0xFF000000, 0x80FFFFFF, 0xFF808080},
      // Over a transparent pixel the colour stays and the alpha is the source's.
      {0x00000000, 0x80FFFFFF, 0x80FFFFFF},
      // Blue: (0 + 255 × 255 × 127) / 65025 = 127.
      {0xFF0000FF, 0x80FF0000, 0xFF80007F},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(alpha_over(c.pixel, c.value, c.value >> 24), c.expected) << std::hex << c.pixel << " " << c.value;
}

TEST(BlendDeltaTable, FilledOnFirstUseAndTruncatedTowardZero) {
  BlendDeltaTable table;
  // Must run before the first call of row, which fills the table.
  EXPECT_FALSE(table.filled());
  // The column is source minus pixel, plus 256: 511 stands for +255 and 156 for −100.
  EXPECT_EQ(table.row(255)[511], 255);
  EXPECT_TRUE(table.filled());
  EXPECT_EQ(table.row(100)[156], -39);  // (100 × −100) / 255 = −39.2
  EXPECT_EQ(table.row(128)[0], -128);   // −128.5
  EXPECT_EQ(table.row(128)[384], 64);   // 64.25
  EXPECT_EQ(table.row(0)[0], 0);
  EXPECT_EQ(table.row(255)[0], -256);
}

TEST(GreenKey, LowTwentyFourBitsWhateverTheAlpha) {
  EXPECT_TRUE(is_green_key(0x0000FF00));
  EXPECT_TRUE(is_green_key(0x7F00FF00));
  EXPECT_FALSE(is_green_key(0x0000FE00));
  EXPECT_FALSE(is_green_key(0x0001FF00));
}

}  // namespace
}  // namespace kobu::gfx

#include "screen/software_composer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "tests/gfx/gfx_testing.h"
#include "tests/screen/scene_testing.h"

namespace kobu::screen {
namespace {

using gfx::testing::at;
using gfx::testing::fill;
using gfx::testing::set;
using testing::Placement;

// A scene composed into a W × H screen picture; the whole screen is pending.
struct Composition : testing::SceneFixture {
  std::unique_ptr<gfx::Frame> picture;
  explicit Composition(std::int32_t w = 16, std::int32_t h = 8) : picture(gfx::frame_create(w, h, 32, 0, false)) {
    fill(*picture, 0xDEADBEEF);  // cleared by every composition
    scene.widen_update_region(0, 0);
    scene.widen_update_region(w - 1, h - 1);
  }
  bool compose(std::uint32_t clock_ms = 0, bool use_mmx = false) {
    return compose_software(scene, frames, *picture, clock_ms, use_mmx);
  }
  std::uint32_t pixel(std::int32_t x, std::int32_t y) const { return at(*picture, x, y); }
  std::vector<std::uint32_t> row(std::int32_t y, std::int32_t from, std::int32_t count) const {
    std::vector<std::uint32_t> out;
    for (std::int32_t x = from; x < from + count; ++x) out.push_back(pixel(x, y));
    return out;
  }
  // A head sprite painting one colour at the back of the whole screen.
  void background(std::uint32_t colour) {
    fill(frame(99, picture->width, picture->height), colour);
    show(7, {.frame = 99, .src_w = picture->width, .src_h = picture->height, .priority = 0});
  }
};

TEST(SoftwareComposer, HeadSpriteShowsKeyPixelsAFrontSpriteSkipsThem) {
  for (const bool head : {true, false}) {
    Composition c;
    gfx::Frame& f = c.frame(0, 2, 1);
    set(f, 0, 0, 0x0000FF00);
    set(f, 1, 0, 0x00123456);
    if (!head) c.show(1, {.frame = 5, .priority = 0});  // an empty head: drawn by no one
    c.show(0, {.frame = 0, .src_w = 2, .src_h = 1, .x = 3, .y = 2, .priority = 1});
    ASSERT_TRUE(c.compose());
    EXPECT_EQ(c.pixel(3, 2), head ? 0x0000FF00u : 0u) << head;
    EXPECT_EQ(c.pixel(4, 2), 0x00123456u) << head;
    EXPECT_EQ(c.pixel(0, 0), 0u);  // the rest is cleared
  }
}

TEST(SoftwareComposer, WrappedSpriteIsDrawnTwice) {
  Composition c(640, 2);
  gfx::Frame& f = c.frame(0, 20, 1);
  for (std::int32_t x = 0; x < 20; ++x) set(f, x, 0, static_cast<std::uint32_t>(x + 1));
  c.show(0, {.frame = 0, .src_w = 20, .src_h = 1, .x = -10, .flags = kWrapHorizontally});
  ASSERT_TRUE(c.compose());
  EXPECT_EQ(c.row(0, 630, 10), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(c.row(0, 0, 11), (std::vector<std::uint32_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0}));
  EXPECT_EQ(c.pixel(629, 0), 0u);
}

// Colour 0x00C86432 at alpha 128 over black gives each channel halved: 0x00643219.
struct AlphaCase {
  const char* what;
  std::uint32_t flags;
  std::int32_t layer, layer_alpha, layer0_alpha;
  std::uint32_t expected;
};

TEST(SoftwareComposer, OwnAndLayerAlphas) {
  const AlphaCase cases[] = {
      {"layer 3 at start-up", 0x30, 3, 0, 255, 0},
      {"layer 3 given 128", 0x30, 3, 128, 255, 0x00643219},
      {"own alpha 255 on layer 3 given 128", 0x30 | 0x8 | 0xFF00, 3, 128, 255, 0x00643219},
      {"layer 0 at 128", 0x00, 0, 128, 128, 0x00643219},
      {"layer 2 at 255 with layer 0 at 128", 0x20, 2, 255, 128, 0x00643219},
      {"own alpha 0", 0x8, 0, 255, 255, 0},
  };
  for (const AlphaCase& k : cases) {
    Composition c;
    fill(c.frame(0, 2, 2), 0x00C86432);
    c.scene.layers.alpha[static_cast<std::size_t>(k.layer)] = k.layer_alpha;
    c.scene.layers.alpha[0] = k.layer0_alpha;
    c.show(0, {.frame = 0, .src_w = 2, .src_h = 2, .x = 1, .y = 1, .flags = k.flags});
    ASSERT_TRUE(c.compose());
    EXPECT_EQ(c.pixel(2, 2), k.expected) << k.what;
  }
}

TEST(SoftwareComposer, UnscaledSpritesAreCopiedOnlyInsideTheRegion) {
  Composition c;
  fill(c.frame(0, 4, 1), 0x00ABCDEF);
  c.show(0, {.frame = 0, .src_w = 4, .src_h = 1, .x = 2, .y = 3});
  c.scene.region = UpdateRegion{};
  c.scene.widen_update_region(3, 3);
  c.scene.widen_update_region(4, 3);
  ASSERT_TRUE(c.compose());
  EXPECT_EQ(c.row(3, 1, 6), (std::vector<std::uint32_t>{0, 0, 0x00ABCDEF, 0x00ABCDEF, 0, 0}));
}

TEST(SoftwareComposer, WaveMovesRowsOfTheHeadSpriteAndForcesItsRows) {
  Composition c(48, 16);
  gfx::Frame& f = c.frame(0, 4, 16);
  for (std::int32_t y = 0; y < 16; ++y) set(f, 0, y, 0x00FF0000 | static_cast<std::uint32_t>(y + 1));
  c.show(0, {.frame = 0, .src_w = 4, .src_h = 16, .x = 20});
  c.scene.wave.amplitude = 10;
  c.scene.wave.end_row = 12;
  c.scene.region = UpdateRegion{};
  ASSERT_TRUE(c.compose(0));
  // At t = 0 row i moves by trunc(10 × sin(0.13089584 × i)); rows 12 and beyond stay.
  const std::int32_t moved[16] = {0, 1, 2, 3, 4, 6, 7, 7, 8, 9, 9, 9, 0, 0, 0, 0};
  for (std::int32_t y = 0; y < 16; ++y) {
    // Rows past the forced region are not copied at all.
    EXPECT_EQ(c.pixel(20 + moved[y], y), y <= 12 ? 0x00FF0000u | static_cast<std::uint32_t>(y + 1) : 0u) << y;
  }
  EXPECT_EQ(c.scene.region.min_x, 0);
  EXPECT_EQ(c.scene.region.max_x, 47);
  EXPECT_EQ(c.scene.region.min_y, 0);
  EXPECT_EQ(c.scene.region.max_y, 12);

  // Any time: no row leaves the band of ±10 pixels.
  for (const std::uint32_t clock : {1234u, 98765u}) {
    ASSERT_TRUE(c.compose(clock));
    for (std::int32_t y = 0; y < 12; ++y) {
      std::int32_t found = -1;
      for (std::int32_t x = 0; x < 48; ++x)
        if (c.pixel(x, y) == (0x00FF0000u | static_cast<std::uint32_t>(y + 1))) found = x;
      EXPECT_GE(found, 10) << clock << " row " << y;
      EXPECT_LE(found, 30) << clock << " row " << y;
    }
  }
  c.scene.wave.amplitude = 0;
  ASSERT_TRUE(c.compose(1234));
  for (std::int32_t y = 0; y < 12; ++y) EXPECT_EQ(c.pixel(20, y), 0x00FF0000u | static_cast<std::uint32_t>(y + 1));
}

// Blend modes 1, 7 and 8 on one pixel over a background colour.
struct ModeCase {
  const char* what;
  std::uint32_t mode;
  std::int32_t frame_mode;  // 2: the sprite's frame has alpha
  std::uint32_t sprite, screen;
  std::int32_t alpha;  // 255: no own alpha
  std::uint32_t expected;
};

TEST(SoftwareComposer, SpecialBlendModes) {
  const ModeCase cases[] = {
      // s × s_a / 255 + d: 100 + 32, 50 + 64, 25 + 96.
      {"additive with alpha", 1, 2, 0x80C86432, 0x00204060, 255, 0xFF847279},
      // (128 × (s′ + d) + d × 127) / 255 of the sums above.
      {"additive with alpha at 128", 1, 2, 0x80C86432, 0x00204060, 128, 0xFF52596C},
      // d + s × A / 256.
      {"additive without alpha at 128", 1, 0, 0x00C86432, 0x00204060, 128, 0xFF847279},
      {"additive saturates", 1, 0, 0x00FFFFFF, 0x00C0C0C0, 255, 0xFFFFFFFF},
      // Red 0 darkens to 0, green 128 keeps 99, blue 255 lightens to 253.
      {"hard light", 7, 2, 0xFF0080FF, 0x00646464, 255, 0xFF0063FD},
      // Mid-grey over black gives h = −1, stored as 0.
      {"hard light over black", 7, 2, 0xFF808080, 0x00000000, 255, 0xFF000000},
      {"hard light without alpha", 7, 0, 0x000080FF, 0x00646464, 255, 0xFF0063FD},
      // k = 256 − 128 × 128 / 255 = 192; (100 × 256 × 341) >> 16 = 133.
      {"dodge", 8, 2, 0x80808080, 0x00646464, 255, 0xFF858585},
      {"mode 3 draws nothing", 3, 2, 0xFFFFFFFF, 0x00646464, 255, 0x00646464},
  };
  for (const ModeCase& k : cases) {
    Composition c;
    c.background(k.screen);
    fill(c.frame(0, 1, 1, 32, k.frame_mode), k.sprite);
    const std::uint32_t own = k.alpha == 255 ? 0u : 0x8u | static_cast<std::uint32_t>(k.alpha) << 8;
    c.show(0, {.frame = 0, .src_w = 1, .src_h = 1, .x = 5, .y = 5, .priority = 1, .flags = k.mode << 16 | own});
    ASSERT_TRUE(c.compose());
    EXPECT_EQ(c.pixel(5, 5), k.expected) << k.what;
    EXPECT_EQ(c.pixel(6, 5), k.screen) << k.what;
  }
}

TEST(SoftwareComposer, MaskBlendThroughTheThresholdCurve) {
  for (const bool scaled : {false, true}) {
    Composition c;
    fill(c.frame(0, 3, 1), 0x00FFFFFF);
    gfx::Frame& mask = c.frame(1, 3, 1, 8);
    set(mask, 0, 0, 0);
    set(mask, 1, 0, 64);
    set(mask, 2, 0, 255);
    Sprite& s = c.show(0, {.frame = 0, .src_w = 3, .src_h = 1, .x = 2, .y = 1, .w = 3, .h = scaled ? 2 : 1});
    s.mask_frame = 1;
    // Base, offset and gain: the weight of mask value m is 1 × (0 + (0 + m) mod 256).
    s.mask_base = 0;
    s.mask_offset = 0;
    s.mask_gain = 1;
    ASSERT_TRUE(c.compose());
    // Unscaled: acmcopy's 32-bit path, 0 + ⌊255 × D / 256⌋; scaled: (255 × u) / 255.
    const std::vector<std::uint32_t> expected =
        scaled ? std::vector<std::uint32_t>{0, 0x00404040, 0x00FFFFFF} : std::vector<std::uint32_t>{0, 0x003F3F3F, 0x00FEFEFE};
    EXPECT_EQ(c.row(1, 2, 3), expected) << scaled;
  }
}

TEST(SoftwareComposer, MaskNumbersOutsideTheTableAreNoMask) {
  Composition c;
  fill(c.frame(0, 1, 1), 0x00FFFFFF);
  Sprite& s = c.show(0, {.frame = 0, .src_w = 1, .src_h = 1});
  s.mask_frame = 9000;
  ASSERT_TRUE(c.compose());
  EXPECT_EQ(c.pixel(0, 0), 0x00FFFFFFu);
}

TEST(SoftwareComposer, ScaledSpritesUseTheScaledCopies) {
  Composition c;
  gfx::Frame& f = c.frame(0, 2, 1);
  set(f, 0, 0, 0x00000011);
  set(f, 1, 0, 0x00000022);
  // Doubled across, opaque; at alpha 128 a frame without alpha is drawn opaque too.
  c.show(0, {.frame = 0, .src_w = 2, .src_h = 1, .x = 1, .w = 4, .h = 1, .flags = 0x8 | 0x8000});
  ASSERT_TRUE(c.compose());
  EXPECT_EQ(c.row(0, 0, 6), (std::vector<std::uint32_t>{0, 0x11, 0x11, 0x22, 0x22, 0}));
}

// A half turn of a 6 × 6 sprite at (4, 2) covers the same square; its inside is certain
// whatever the rounding of the turned corners.
struct TurnCase {
  const char* what;
  std::uint32_t flags;
  std::uint32_t expected;
};

TEST(SoftwareComposer, TurnedSpritesAreTwoTriangles) {
  const TurnCase cases[] = {
      // Mode 0 copies the words and ignores the sprite's alpha.
      {"copied", 0x8 | 0x8000, 0x80C86432},
      // Mode 1 weights by the alpha byte even in a frame without alpha: d + s × 128 / 255,
      // the screen pixel's alpha kept.
      {"additive", 0x10000, 0x00847279},
  };
  for (const TurnCase& k : cases) {
    Composition c;
    c.background(0x00204060);
    fill(c.frame(0, 6, 6), 0x80C86432);
    Sprite& s = c.show(0, {.frame = 0, .src_w = 6, .src_h = 6, .x = 4, .y = 2, .priority = 1, .flags = k.flags});
    s.angle = 3.14159265f;
    ASSERT_TRUE(c.compose());
    for (std::int32_t y = 3; y <= 6; ++y)
      for (std::int32_t x = 5; x <= 8; ++x) EXPECT_EQ(c.pixel(x, y), k.expected) << k.what << " " << x << "," << y;
    EXPECT_EQ(c.pixel(2, 4), 0x00204060u) << k.what;
    EXPECT_EQ(c.pixel(11, 4), 0x00204060u) << k.what;
  }
}

// Extreme fields reach only the picture's pixels, and huge sizes cost what the screen
// holds (the sanitizers watch the first, the test's run time the second).
TEST(SoftwareComposer, HostileSpritesStayInsideThePicture) {
  constexpr std::int32_t kMax = 0x7FFFFFFF, kMin = -kMax - 1;
  const Placement placements[] = {
      {.src_x = kMax, .src_w = kMax, .src_h = 1, .x = 3, .w = kMax, .h = 1},
      {.src_x = kMin, .src_y = kMin, .src_w = kMax, .src_h = kMax, .x = kMin, .y = kMin,
       .flags = kWrapHorizontally | kWrapVertically},
      {.src_w = 4, .src_h = 4, .x = kMax, .y = kMax, .w = kMax, .h = kMax, .flags = 0x10000},
      {.src_x = kMax, .src_y = kMax, .src_w = kMax, .src_h = kMax, .x = -5, .y = -5, .flags = 0x70000},
      {.src_x = kMin, .src_w = kMax, .src_h = kMax, .x = kMin, .flags = 0x80000},
  };
  const float angles[] = {0.0f, 1.0e30f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity()};
  for (const float angle : angles) {
    for (const bool masked : {false, true}) {
      for (const Placement& p : placements) {
        Composition c;
        fill(c.frame(0, 4, 4, 32, 2), 0x80FF8040);
        c.frame(1, 4, 4, 8);
        c.scene.layers.x = {kMax, 0, 0};
        c.scene.layers.alpha = {kMax, kMax};
        Sprite& s = c.show(0, p);
        s.angle = angle;
        if (masked) s.mask_frame = 1;
        c.scene.wave = {.amplitude = kMax, .first_row = kMin, .end_row = kMax};
        EXPECT_TRUE(c.compose(0xFFFFFFFF));
      }
    }
  }
}

TEST(SoftwareComposer, ASelfLinkedSpriteFailsTheComposition) {
  Composition c;
  fill(c.frame(0, 1, 1), 0x00FFFFFF);
  Sprite& s = c.show(0, {.frame = 0, .src_w = 1, .src_h = 1});
  s.next = &s;
  EXPECT_FALSE(c.compose());
  EXPECT_EQ(c.loops, 1);
}

// With nothing pending nothing is drawn or cleared, but a looping list is still reported.
TEST(SoftwareComposer, AnEmptyRegionComposesNothing) {
  for (const bool looped : {false, true}) {
    Composition c;
    fill(c.frame(0, 1, 1), 0x00FFFFFF);
    Sprite& s = c.show(0, {.frame = 0, .src_w = 1, .src_h = 1});
    if (looped) s.next = &s;
    c.scene.region.reset();
    EXPECT_EQ(c.compose(), !looped);
    EXPECT_EQ(c.pixel(0, 0), 0xDEADBEEFu) << looped;
    EXPECT_EQ(c.pixel(5, 5), 0xDEADBEEFu) << looped;
    EXPECT_EQ(c.loops, looped ? 1 : 0);
  }
}

// An opaque head sprite over part of the screen: what it covers is its picture, the rest is
// cleared, at every place of the sprite and of the pending region.
TEST(SoftwareComposer, OpaqueHeadSpriteCoversWhatItDrawsAndTheRestIsCleared) {
  struct Case {
    std::int32_t x, y, region_x0, region_y0, region_x1, region_y1;
  };
  const Case kCases[] = {{0, 0, 0, 0, 15, 7}, {3, 2, 0, 0, 15, 7}, {-2, -1, 0, 0, 15, 7},
                         {10, 5, 0, 0, 15, 7}, {3, 2, 4, 3, 9, 5}, {0, 0, 2, 1, 2, 1}};
  for (const Case& k : kCases) {
    Composition c;
    fill(c.frame(0, 8, 4), 0x00ABCDEF);
    c.show(0, {.frame = 0, .src_w = 8, .src_h = 4, .x = k.x, .y = k.y});
    c.scene.region.reset();
    c.scene.widen_update_region(k.region_x0, k.region_y0);
    c.scene.widen_update_region(k.region_x1, k.region_y1);
    ASSERT_TRUE(c.compose());
    for (std::int32_t y = 0; y < 8; ++y)
      for (std::int32_t x = 0; x < 16; ++x) {
        const bool sprite = x >= k.x && x < k.x + 8 && y >= k.y && y < k.y + 4;
        const bool region = x >= k.region_x0 && x <= k.region_x1 && y >= k.region_y0 && y <= k.region_y1;
        EXPECT_EQ(c.pixel(x, y), sprite && region ? 0x00ABCDEFu : 0u) << k.x << "," << k.y << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace kobu::screen

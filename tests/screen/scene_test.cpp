/*
 * Checks the scene's sprite table, its update region and its display list, and the marks and hit
 * tests made from single sprites. Most tests place sprites through a fixture, cause a change and
 * compare the limits of the region afterwards. Marks add up in the region, so a test that measures
 * several separate changes resets it or builds a new fixture between them.
 */
#include "screen/scene.h"

#include <gtest/gtest.h>

#include "gfx/pixel_drawing.h"
#include "screen/sprite_hit.h"
#include "screen/sprite_list.h"
#include "screen/sprite_marks.h"
#include "tests/gfx/gfx_testing.h"
#include "tests/screen/scene_testing.h"

namespace kobu::screen {
namespace {

using testing::Placement;
using testing::SceneFixture;

// The limits are in the order of the fields, both x values before both y values, so {10, 30, 40,
// 50} is x 10 to 30 and y 40 to 50.
struct Bounds {
  std::int32_t min_x, max_x, min_y, max_y;
  bool operator==(const Bounds&) const = default;
};
Bounds bounds(const UpdateRegion& r) { return {r.min_x, r.max_x, r.min_y, r.max_y}; }

TEST(Scene, SpriteTableStartsFreeAndIsMadeOnce) {
  Scene scene;
  EXPECT_FALSE(scene.has_sprites());
  scene.create_sprites(3);
  ASSERT_EQ(scene.sprites.size(), 3u);
  for (const Sprite& s : scene.sprites) {
    EXPECT_EQ(s.in_use, 0);
    EXPECT_EQ(s.frame_slot, nullptr);
    EXPECT_EQ(s.priority, -1);
    EXPECT_EQ(s.mask_frame, -1);
    EXPECT_EQ(s.mask_gain, 0);
    EXPECT_EQ(s.prev, nullptr);
    EXPECT_EQ(s.next, nullptr);
  }
  // A table already made keeps its size, so this larger count has no effect.
  scene.create_sprites(10);
  EXPECT_EQ(scene.sprites.size(), 3u);

  Scene hostile;
  // A negative count still makes a table, with no entries, so has_sprites() tells whether one was
  // made and not whether it holds anything.
  hostile.create_sprites(-4);
  EXPECT_TRUE(hostile.has_sprites());
  EXPECT_TRUE(hostile.sprites.empty());
  Scene huge;
  huge.create_sprites(0x7FFFFFFF);
  EXPECT_EQ(huge.sprites.size(), static_cast<std::size_t>(Scene::kMaxSprites));
}

TEST(Scene, RegionStartsEmptyAndWidens) {
  Scene scene;
  EXPECT_TRUE(scene.region.empty());
  // Empty means that the minimum lies above the maximum. The first point, x = 30, then becomes
  // both: the lower of 1000 and 30, and the higher of -1 and 30.
  EXPECT_EQ(bounds(scene.region), (Bounds{1000, -1, 1000, -1}));
  scene.widen_update_region(30, 40);
  scene.widen_update_region(10, 50);
  EXPECT_EQ(bounds(scene.region), (Bounds{10, 30, 40, 50}));
  scene.mark_whole_screen(640, 480);
  EXPECT_EQ(bounds(scene.region), (Bounds{0, 640, 0, 480}));
}

// A sprite showing source (10, 5, 20, 10) of frame 0 doubled to 40 × 20 at (100, 50).
struct ChangeCase {
  std::int32_t x, y;
  Bounds expected;
};

TEST(Scene, FrameChangesWidenThroughEverySpriteOfTheFrame) {
  // Points are first clamped to the source, x 10 to 29 and y 5 to 14, then doubled. Here x 3
  // becomes 10 and lands on 100, and y 7 lands on 50 + 2 * 2 = 54. In the second case 50 becomes
  // 29, giving 100 + 19 * 2 = 138, and 100 becomes 14, giving 50 + 9 * 2 = 68.
  const ChangeCase cases[] = {
      {3, 7, {100, 100, 54, 54}},      // left of the source: the sprite's left edge
      {50, 100, {138, 138, 68, 68}},   // beyond the source: its last column and row
      {15, 5, {110, 110, 50, 50}},     // inside: scaled by w / src_w
  };
  for (const ChangeCase& c : cases) {
    SceneFixture f;
    gfx::Frame& shown = f.frame(0, 64, 64);
    f.frame(1, 8, 8);
    f.show(0, {.frame = 0, .src_x = 10, .src_y = 5, .src_w = 20, .src_h = 10, .x = 100, .y = 50, .w = 40, .h = 20});
    // This sprite shows another frame; if it were counted, the region would stretch out to it.
    f.show(1, {.frame = 1, .src_w = 8, .src_h = 8, .x = 500, .y = 400});
    f.scene.frame_changed(shown, c.x, c.y);
    EXPECT_EQ(bounds(f.scene.region), c.expected) << c.x << "," << c.y;
  }
}

TEST(Scene, FrameChangesCountLayerOffsetsAndSkipHiddenSprites) {
  SceneFixture f;
  gfx::Frame& shown = f.frame(0, 16, 16);
  f.show(0, {.frame = 0, .src_w = 16, .src_h = 16, .x = 10, .y = 20, .flags = 0x20});  // layer 2
  // The offsets of layer 0 are added as well as those of the sprite's own layer: x is 10 + 4 + 1 +
  // 100 = 115 and y is 20 + 5 + 2 + 200 = 227.
  f.scene.layers.x = {1, 0, 100};
  f.scene.layers.y = {2, 0, 200};
  Sprite& hidden = f.scene.sprites[1];
  hidden.in_use = 1;
  // It is in use and shows the changed frame, so only its absence from the display list keeps it
  // from widening the region.
  hidden.frame_slot = &f.frames.slot(0);
  hidden.src_w = hidden.src_h = hidden.w = hidden.h = 16;  // not listed
  // Drawing operations reach the scene through the context's listener.
  gfx::DrawContext ctx = f.frames.draw_context();
  gfx::DrawContext listened{ctx.tables, ctx.blend_delta, &f.scene};
  gfx::pset(listened, shown, 4, 5, 0x123456);
  EXPECT_EQ(bounds(f.scene.region), (Bounds{115, 115, 227, 227}));
  EXPECT_EQ(shown.changed, 1);
}

TEST(Scene, ASelfLinkedSpriteEndsTheWalkAndIsReported) {
  SceneFixture f;
  gfx::Frame& shown = f.frame(0, 8, 8);
  Sprite& s = f.show(0, {.frame = 0, .src_w = 8, .src_h = 8, .x = 5, .y = 5});
  // The list now has no end. The walk must still stop, report the loop once and keep the mark this
  // sprite made.
  s.next = &s;
  f.scene.frame_changed(shown, 0, 0);
  EXPECT_EQ(f.loops, 1);
  EXPECT_EQ(bounds(f.scene.region), (Bounds{5, 5, 5, 5}));
}

TEST(Scene, SpriteCountsForFramesize) {
  SceneFixture f;
  f.frame(0, 8, 8);
  f.show(0, {.frame = 0, .src_w = 8, .src_h = 8});
  f.show(1, {.frame = 3});  // an empty slot shows nothing
  Sprite& freed = f.scene.sprites[2];
  freed.frame_slot = &f.frames.slot(0);  // a freed slot keeps its frame
  // Sprite 1 counts as in use although its slot has no frame; sprite 2 has a frame but is not in
  // use, so it counts as neither.
  const gfx::SpriteCounts c = f.scene.sprite_counts();
  EXPECT_EQ(c.slots, 8);
  EXPECT_EQ(c.in_use, 2);
  EXPECT_EQ(c.showing_frames, 1);
}

TEST(DisplayList, EqualPrioritiesKeepTheOrderOfLinking) {
  SceneFixture f;
  f.show(0, {.priority = 5});
  f.show(1, {.priority = 5});
  f.show(2, {.priority = 3});
  f.show(3, {.priority = 9});
  f.show(4, {.priority = 5});
  // Priorities ascend, and a new sprite goes after those equal to it: 3, then the three fives as
  // linked, then 9.
  EXPECT_EQ(f.order(), (std::vector<std::int32_t>{2, 0, 1, 4, 3}));
  // Takes out the head, then one from the middle, then the tail, so each kind of unlinking has to
  // mend its neighbours.
  for (std::int32_t gone : {2, 4, 3}) unlink_sprite(f.scene, f.scene.sprites[static_cast<std::size_t>(gone)]);
  EXPECT_EQ(f.order(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(f.scene.sprites[0].prev, nullptr);
  EXPECT_EQ(f.scene.sprites[1].next, nullptr);
  unlink_sprite(f.scene, f.scene.sprites[4]);  // not listed: nothing
  EXPECT_EQ(f.order(), (std::vector<std::int32_t>{0, 1}));
}

TEST(SpriteMarks, RectangleAndTurnedCorners) {
  SceneFixture f;
  Sprite& s = f.show(0, {.src_w = 100, .src_h = 50, .x = 100, .y = 100, .priority = 1});
  sprite_rect_changed(f.scene, s);
  EXPECT_EQ(bounds(f.scene.region), (Bounds{100, 200, 100, 150}));
  // A half turn: the corners (±50, ±25) about (150, 125) trade places.
  f.scene.region.reset();
  s.angle = 3.14159265f;
  sprite_rotated_changed(f.scene, s);
  // Turned marks reach two pixels past the corners on each side: the corners span 100 to 200 and
  // the mark 98 to 202. The quarter turn below likewise widens 125 to 175 into 123 to 177.
  EXPECT_EQ(bounds(f.scene.region), (Bounds{98, 202, 98, 152}));
  // A quarter turn stands the rectangle up: (±25, ±50) about the same centre.
  f.scene.region.reset();
  s.angle = 1.57079633f;
  sprite_rotated_changed(f.scene, s);
  EXPECT_EQ(bounds(f.scene.region), (Bounds{123, 177, 73, 177}));
  // Hidden sprites mark nothing.
  f.scene.region.reset();
  s.priority = -1;
  sprite_rect_changed(f.scene, s);
  sprite_rotated_changed(f.scene, s);
  EXPECT_TRUE(f.scene.region.empty());
}

TEST(SpriteHit, TransparentPixelsLayersAndHiddenSprites) {
  SceneFixture f;
  gfx::Frame& frame = f.frame(0, 4, 4, 32, 2);
  gfx::testing::fill(frame, 0xFF102030);
  gfx::testing::set(frame, 2, 1, 0x00102030);
  // Source (0, 0, 4, 4) doubled to 8 × 8 at (10, 10).
  Sprite& s = f.show(0, {.frame = 0, .src_w = 4, .src_h = 4, .x = 10, .y = 10, .w = 8, .h = 8, .priority = 6});
  const LayerTables& layers = f.scene.layers;
  // A hit gives the sprite's priority and a miss gives -1. Screen points are scaled back to the
  // source: 17 is 7 pixels in, and 7 * 4 / 8 gives column 3, the last one.
  EXPECT_EQ(sprite_hit(s, layers, 10, 10), 6);
  EXPECT_EQ(sprite_hit(s, layers, 17, 17), 6);
  EXPECT_EQ(sprite_hit(s, layers, 18, 17), -1);  // outside
  EXPECT_EQ(sprite_hit(s, layers, 9, 10), -1);
  EXPECT_EQ(sprite_hit(s, layers, 15, 12), -1);  // frame point (2, 1) has alpha 0
  // The offset moves the sprite for hit tests too, so it now starts at x = 110 and its old place
  // misses.
  f.scene.layers.x[0] = 100;
  EXPECT_EQ(sprite_hit(s, layers, 110, 10), 6);
  EXPECT_EQ(sprite_hit(s, layers, 10, 10), -1);
  f.scene.layers.x[0] = 0;
  s.priority = -3;
  EXPECT_EQ(sprite_hit(s, layers, 10, 10), -3);  // hidden: its (negative) priority
  // The priority is still -3, so the result of -1 shows that a free slot is ruled out before the
  // priority is returned.
  s.in_use = 0;
  EXPECT_EQ(sprite_hit(s, layers, 10, 10), -1);
  // The copy is in use and has priority -3, yet it gives -1, because a slot without a frame is a
  // miss even for a hidden sprite.
  Sprite empty = s;
  empty.in_use = 1;
  empty.frame_slot = &f.frames.slot(7);
  EXPECT_EQ(sprite_hit(empty, layers, 10, 10), -1);
}

}  // namespace
}  // namespace kobu::screen

// Where the menu of slots puts its parts, what a pointer there is on, and how a state's
// picture is made smaller into its box.
#include "platform/sdl/state_menu_layout.h"

#include <gtest/gtest.h>

namespace kobu::platform::sdl {
namespace {

// A 640 x 480 window shown as it is: a panel of 608 x 448, rows of (448 - 16 - 24 - 28) / 7
// = 54 pixels, columns of (608 - 16 - 8) / 2 = 292.
TEST(StateMenuLayout, TheSlotsStandInTwoColumnsOfSevenWithTheButtonsBelow) {
  const StateMenuLayout layout = state_menu_layout({640, 480}, {608, 448}, 14, 7);
  EXPECT_EQ(layout.panel, (PixelRect{16, 16, 608, 448}));
  ASSERT_EQ(layout.cells.size(), 14u);
  EXPECT_EQ(layout.cells[0], (PixelRect{8, 32, 292, 53}));
  EXPECT_EQ(layout.cells[6], (PixelRect{8, 32 + 6 * 54, 292, 53}));
  EXPECT_EQ(layout.cells[7], (PixelRect{308, 32, 292, 53}));
  EXPECT_EQ(layout.cells[13], (PixelRect{308, 32 + 6 * 54, 292, 53}));
  EXPECT_EQ(layout.thumbnail_boxes[0], (PixelRect{11, 35, 64, 48}));
  EXPECT_EQ(layout.thumbnail_boxes[13], (PixelRect{311, 35 + 6 * 54, 64, 48}));
  EXPECT_EQ(layout.close, (PixelRect{600 - 120, 448 - 8 - 22, 120, 22}));
  EXPECT_EQ(layout.load, (PixelRect{600 - 248, 418, 120, 22}));
  EXPECT_EQ(layout.save, (PixelRect{600 - 376, 418, 120, 22}));
}

TEST(StateMenuLayout, APointerIsOnASlotAButtonOrNothing) {
  const StateMenuLayout shown = state_menu_layout({640, 480}, {608, 448}, 14, 7);
  // The window enlarged twice: the client area is 320 x 240, the panel's picture 576 x 416.
  const StateMenuLayout enlarged = state_menu_layout({320, 240}, {576, 416}, 14, 7);
  using K = StateMenuHit::Kind;
  struct Case {
    const StateMenuLayout* layout;
    Point client;
    StateMenuHit hit;
  };
  const Case cases[] = {
      {&shown, {16 + 8, 16 + 32}, {K::Slot, 0}},
      {&shown, {16 + 8 + 291, 16 + 32 + 52}, {K::Slot, 0}},
      {&shown, {16 + 8 + 292, 16 + 32}, {}},  // between the columns
      {&shown, {16 + 8, 16 + 32 + 53}, {}},   // between the rows
      {&shown, {16 + 308, 16 + 32 + 3 * 54}, {K::Slot, 10}},
      {&shown, {16 + 480, 16 + 418}, {K::Close, 0}},
      {&shown, {16 + 352 + 119, 16 + 439}, {K::Load, 0}},
      {&shown, {16 + 224, 16 + 418}, {K::Save, 0}},
      {&shown, {5, 5}, {}},  // outside the panel
      {&shown, {16 + 4, 16 + 4}, {}},
      // Client (16 + 30, 16 + 30) is the picture's (30 × 576 / 288, 30 × 416 / 208) = (60, 60):
      // in the first row, 32 to 79 (rows of (416 - 68) / 7 = 49, less the line between them).
      {&enlarged, {16 + 30, 16 + 30}, {K::Slot, 0}},
      {&enlarged, {16 + 30, 16 + 40}, {}},  // (60, 80): that line
      // (16 + 160, 16 + 100): (320, 200), the second column's fourth row.
      {&enlarged, {16 + 160, 16 + 100}, {K::Slot, 10}},
  };
  for (const Case& c : cases) EXPECT_EQ(state_menu_hit(*c.layout, c.client), c.hit) << c.client.x << "," << c.client.y;
}

TEST(StateMenuLayout, APictureFitsItsBoxWithItsShapeKept) {
  const PixelRect box{10, 20, 64, 48};
  struct Case {
    int width, height;
    PixelRect place;
  };
  const Case cases[] = {
      {640, 480, {10, 20, 64, 48}},  // the same shape
      {800, 480, {10, 20 + 5, 64, 38}},   // wider: bars above and below
      {480, 480, {10 + 8, 20, 48, 48}},   // square: bars beside
      {64, 48, {10, 20, 64, 48}},
      {1, 10000, {10 + 31, 20, 1, 48}},   // never narrower than a pixel
      {0, 480, {10, 20, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(thumbnail_place(box, c.width, c.height), c.place) << c.width << "x" << c.height;
}

// Made half as large, each pixel is the one nearest its centre; a place partly outside the
// target draws only what is inside.
TEST(StateMenuLayout, AThumbnailTakesTheNearestPixels) {
  const std::vector<std::uint32_t> source = {1, 2, 3, 4,   //
                                             5, 6, 7, 8,   //
                                             9, 10, 11, 12, //
                                             13, 14, 15, 16};
  std::vector<std::uint32_t> target(3 * 3, 0);
  draw_thumbnail(source, 4, 4, target, 3, {1, 1, 2, 2});
  EXPECT_EQ(target, (std::vector<std::uint32_t>{0, 0, 0, 0, 6, 8, 0, 14, 16}));
  std::vector<std::uint32_t> edge(2 * 2, 0);
  draw_thumbnail(source, 4, 4, edge, 2, {-1, -1, 2, 2});
  EXPECT_EQ(edge, (std::vector<std::uint32_t>{16, 0, 0, 0}));
  std::vector<std::uint32_t> untouched(4, 7);
  draw_thumbnail(source, 4, 3, untouched, 2, {0, 0, 2, 2});  // the size does not match the pixels
  EXPECT_EQ(untouched, (std::vector<std::uint32_t>(4, 7)));
}

}  // namespace
}  // namespace kobu::platform::sdl

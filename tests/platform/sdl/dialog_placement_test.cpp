/*
 * Checks the rule that places a dialog: centred over a rectangle, then moved just far enough to
 * lie on the desktop.
 */
#include "platform/sdl/dialog_placement.h"

#include <gtest/gtest.h>

namespace kobu::platform::sdl {
namespace {

TEST(DialogPlacement, CentredOnTheOwnerAndKeptOnTheDesktop) {
  const PixelRect desktop{0, 0, 1280, 1024};
  struct Case {
    const char* what;
    PixelRect over;
    Size size;
    Point at;
  };
  const Case kCases[] = {
      {"on the owner", {200, 150, 640, 480}, {240, 110}, {400, 335}},
      {"an odd difference rounds towards the owner's corner", {0, 0, 641, 481}, {240, 110}, {200, 185}},
      {"wider than its owner", {100, 100, 160, 120}, {300, 110}, {30, 105}},
      {"owner off the left edge", {-600, 150, 640, 480}, {240, 110}, {0, 335}},
      {"owner past the bottom right", {1000, 900, 640, 480}, {240, 110}, {1040, 914}},
      {"on the desktop itself", desktop, {240, 110}, {520, 457}},
      {"larger than the desktop: the top left corner stays on it", desktop, {1400, 1100}, {0, 0}},
  };
  // On the owner, x is 200 + (640 - 240) / 2 = 400. Past the bottom right, centring gives 1200,
  // 1085, which is pulled back to 1280 - 240 = 1040 and 1024 - 110 = 914.
  for (const Case& c : kCases) EXPECT_EQ(dialog_position(c.over, c.size, desktop), c.at) << c.what;
  // A desktop that does not start at 0, 0 (a second display).
  EXPECT_EQ(dialog_position({1280, 0, 1920, 1080}, {240, 110}, {1280, 0, 1920, 1080}), (Point{2120, 485}));
  // Centring gives x = 200, left of this desktop, so it moves to the desktop's own edge at 1280.
  EXPECT_EQ(dialog_position({0, 0, 640, 480}, {240, 110}, {1280, 0, 1920, 1080}), (Point{1280, 185}));
}

}  // namespace
}  // namespace kobu::platform::sdl

/*
 * Checks the arithmetic that places a picture in an area and converts coordinates between the two.
 * A fit holds the rectangle the picture covers and a whole factor; the two fit functions produce
 * it, area_to_picture and picture_to_area use it in opposite directions. The cases lean on
 * rounding and on places outside the picture, where a wrong division would show.
 */
#include "platform/window/picture_fit.h"

#include <gtest/gtest.h>

namespace kobu::platform {
namespace {

struct FitCase {
  Size area, picture;
  PictureFit expected;
};

// For 1300 × 1000, 1300 / 640 and 1000 / 480 both give 2, so the picture takes 1280 × 960 and half
// of the rest, 10 and 20, lies before it.
TEST(PictureFit, WholeFactorIsTheLargestThatFitsCentred) {
  const FitCase cases[] = {
      {{640, 480}, {640, 480}, {{0, 0, 640, 480}, 1}},       {{1280, 960}, {640, 480}, {{0, 0, 1280, 960}, 2}},
      {{1300, 1000}, {640, 480}, {{10, 20, 1280, 960}, 2}},   // a size between multiples
      {{2560, 1440}, {640, 480}, {{320, 0, 1920, 1440}, 3}},  // the height decides
      {{1919, 1080}, {640, 480}, {{319, 60, 1280, 960}, 2}},  // odd bars round down
      {{600, 400}, {640, 480}, {{0, 0, 640, 480}, 1}},        // never below 1, never off the top left
      {{1920, 1080}, {160, 120}, {{240, 0, 1440, 1080}, 9}},
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(whole_factor_fit(c.area, c.picture), c.expected) << c.area.width << "x" << c.area.height;
}

// For 1001 × 751 the width decides: 1001 × 480 / 640 is 750.75, rounded down to 750. The factor
// stays 1 unless the size is a whole multiple.
TEST(PictureFit, AspectFitFillsOneSideKeepingTheShape) {
  const FitCase cases[] = {
      {{1000, 600}, {640, 480}, {{100, 0, 800, 600}, 1}}, {{800, 900}, {640, 480}, {{0, 150, 800, 600}, 1}},
      {{1280, 960}, {640, 480}, {{0, 0, 1280, 960}, 2}},  // a whole multiple says so
      {{1001, 751}, {640, 480}, {{0, 0, 1001, 750}, 1}},  // sides round down
      {{500, 500}, {640, 480}, {{0, 10, 640, 480}, 1}},   // never smaller than the picture
  };
  for (const FitCase& c : cases)
    EXPECT_EQ(aspect_fit(c.area, c.picture), c.expected) << c.area.width << "x" << c.area.height;
}

TEST(PictureFit, PointsMapBackToThePixelUnderThem) {
  const PictureFit twice{{10, 20, 1280, 960}, 2};
  const PictureFit smooth{{100, 0, 800, 600}, 1};
  struct Case {
    PictureFit fit;
    Point in_area, expected;
  };
  // The smooth fit scales by 640 / 800: 5 columns in give 4, and 4 give 3.2, so 3. One column
  // before the picture gives -0.8, which must become -1 and not 0.
  const Case cases[] = {
      {twice, {10, 20}, {0, 0}},        {twice, {11, 21}, {0, 0}},        {twice, {12, 22}, {1, 1}},
      {twice, {1289, 979}, {639, 479}}, {twice, {1290, 980}, {640, 480}},  // past the picture: outside
      {twice, {9, 19}, {-1, -1}},       {twice, {0, 0}, {-5, -10}},        // over the bars: negative
      {smooth, {100, 0}, {0, 0}},       {smooth, {104, 4}, {3, 3}},       {smooth, {105, 5}, {4, 4}},
      {smooth, {899, 599}, {639, 479}}, {smooth, {99, 0}, {-1, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(area_to_picture(c.fit, {640, 480}, c.in_area), c.expected) << c.in_area.x << "," << c.in_area.y;
}

TEST(PictureFit, RectanglesMapOutToTheirPlace) {
  EXPECT_EQ(picture_to_area({{10, 20, 1280, 960}, 2}, {640, 480}, {40, 30, 64, 48}), (PixelRect{90, 80, 128, 96}));
  EXPECT_EQ(picture_to_area({{0, 0, 640, 480}, 1}, {640, 480}, {-5, 3, 10, 2}), (PixelRect{-5, 3, 10, 2}));
  // A smooth fit's edges round down, so neighbouring rectangles meet without a gap.
  const PictureFit smooth{{100, 0, 800, 600}, 1};
  const PixelRect left = picture_to_area(smooth, {640, 480}, {0, 0, 3, 3});
  // Columns 3 to 6 scale to 3.75 and 7.5, rounded down to 3 and 7: hence x = 103 and a width of 4,
  // one more than the left rectangle's.
  const PixelRect right = picture_to_area(smooth, {640, 480}, {3, 0, 3, 3});
  EXPECT_EQ(left, (PixelRect{100, 0, 3, 3}));
  EXPECT_EQ(right, (PixelRect{103, 0, 4, 3}));
}

TEST(PictureFit, IntersectionOfRectangles) {
  EXPECT_EQ(intersection({0, 0, 160, 120}, {40, 30, 64, 48}), (PixelRect{40, 30, 64, 48}));
  EXPECT_EQ(intersection({0, 0, 160, 120}, {-10, 100, 50, 50}), (PixelRect{0, 100, 40, 20}));
  // Without overlap just the width is checked; the other fields are not pinned down.
  EXPECT_EQ(intersection({0, 0, 160, 120}, {200, 0, 10, 10}).width, 0);
}

}  // namespace
}  // namespace kobu::platform

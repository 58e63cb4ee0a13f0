// What a window enlarged twice shows of a picture over its client area: a picture of the
// area's size is enlarged with the game's; one made at the window's own pixels is shown as
// it is, not made smaller first.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_window_picture.h"

namespace kobu::platform::sdl {
namespace {

class FixedOverlay final : public OverlayPicture {
 public:
  explicit FixedOverlay(MovieFrame frame) : frame_(std::move(frame)) {}
  bool visible() const override { return true; }
  WindowHandle owner() const override { return 1; }
  PixelRect area() const override { return {1, 1, 2, 2}; }
  bool current_frame(MovieFrame& frame) override {
    frame = frame_;
    return true;
  }

 private:
  MovieFrame frame_;
};

VideoPart part_of(const MovieFrame& frame) {
  VideoAreas areas;
  FixedOverlay overlay(frame);
  areas.add(overlay);
  // A client area of 4 x 4 shown at 8 x 8.
  WindowView view;
  view.client = {4, 4};
  view.in_window = view.in_drawable = {{0, 0, 8, 8}, 2};
  VideoPart seen;
  for_each_video_part(&areas, view, [&](const VideoPart& part) { seen = part; });
  areas.remove(overlay);
  return seen;
}

TEST(VideoParts, APictureAtTheWindowsOwnPixelsIsShownAsItIs) {
  MovieFrame sharp{4, 4, {}};
  for (std::uint32_t i = 0; i < 16; ++i) sharp.pixels.push_back(0xFF000000u | i);
  const VideoPart part = part_of(sharp);
  EXPECT_EQ(part.size, (Size{4, 4}));
  EXPECT_EQ(part.pixels, sharp.pixels);
  EXPECT_EQ(part.to.x, 2);
  EXPECT_EQ(part.to.w, 4);
}

TEST(VideoParts, APictureOfTheAreasSizeIsEnlargedWithTheGame) {
  const MovieFrame small{2, 2, {1, 2, 3, 4}};
  const VideoPart part = part_of(small);
  EXPECT_EQ(part.size, (Size{2, 2}));
  EXPECT_EQ(part.pixels, small.pixels);
  EXPECT_EQ(part.to.w, 4);
  // Any other size is made the area's first.
  const MovieFrame other{3, 1, {7, 8, 9}};
  const VideoPart scaled = part_of(other);
  EXPECT_EQ(scaled.size, (Size{2, 2}));
  EXPECT_EQ(scaled.pixels, (std::vector<std::uint32_t>{7, 8, 7, 8}));
}

}  // namespace
}  // namespace kobu::platform::sdl

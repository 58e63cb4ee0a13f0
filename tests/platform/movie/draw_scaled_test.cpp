// A movie picture drawn over the window picture: every pixel must be the nearest-pixel
// source the plain formula names, for movies drawn at their own size, stretched, shrunk,
// and partly outside the window on any side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/movie/video_areas.h"

namespace kobu::platform {
namespace {

constexpr std::uint32_t kBackground = 0xFF000000u;

MovieFrame numbered_frame(int width, int height) {
  MovieFrame f;
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t k = 0; k < f.pixels.size(); ++k) f.pixels[k] = 0xFF000000u | static_cast<std::uint32_t>(k + 1);
  return f;
}

// Pixel (x, y) of the window inside `area` shows source pixel
// ((x - area.x) * width / area.width, (y - area.y) * height / area.height).
std::vector<std::uint32_t> reference(const MovieFrame& f, const PixelRect& area, Size size) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), kBackground);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) {
      if (x < area.x || y < area.y || x >= std::int64_t{area.x} + area.width || y >= std::int64_t{area.y} + area.height)
        continue;
      const std::int64_t sx = std::int64_t{x - area.x} * f.width / area.width;
      const std::int64_t sy = std::int64_t{y - area.y} * f.height / area.height;
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x)] =
          f.pixels[static_cast<std::size_t>(sy * f.width + sx)];
    }
  return out;
}

struct Case {
  int frame_width, frame_height;
  PixelRect area;
};

TEST(DrawScaled, EveryPixelIsTheNearestSourcePixelOfThePlainFormula) {
  const Size size{23, 17};
  const Case cases[] = {
      {23, 17, {0, 0, 23, 17}},      // its own size, the whole window
      {10, 6, {3, 2, 10, 6}},        // its own size inside the window
      {10, 6, {-4, -3, 10, 6}},      // its own size, over the top left corner
      {10, 6, {18, 14, 10, 6}},      // its own size, over the bottom right corner
      {7, 5, {1, 1, 20, 15}},        // stretched by a ratio that is not whole
      {7, 5, {-9, -2, 30, 11}},      // stretched and over the left edge
      {40, 31, {2, 3, 17, 9}},       // shrunk
      {97, 13, {-5, 0, 29, 17}},     // shrunk by more than 3 and over both side edges
      {5, 4, {0, 0, 15, 12}},        // whole multiples
      {1, 1, {-1, -1, 30, 30}},      // one pixel over all of it
      {16, 16, {30, 0, 16, 16}},     // outside: nothing drawn
  };
  for (const Case& c : cases) {
    const MovieFrame f = numbered_frame(c.frame_width, c.frame_height);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height), kBackground);
    draw_scaled(f, c.area, picture.data(), size);
    EXPECT_EQ(picture, reference(f, c.area, size))
        << c.frame_width << "x" << c.frame_height << " at " << c.area.x << "," << c.area.y << " " << c.area.width << "x"
        << c.area.height;
  }
}

}  // namespace
}  // namespace kobu::platform

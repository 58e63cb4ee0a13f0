// Copies into a headless window's picture: every point of the destination that falls in
// the client area is fetched once and written, and a copy whose clip is empty fetches
// nothing and returns at once, however tall the window or the destination.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/headless/headless_direct_draw.h"

namespace kobu::platform {
namespace {

constexpr int kTall = 1 << 30;

struct CopyCase {
  const char* name;
  Size window;
  PixelRect source, destination;
  // The client points written, each as (x, y) of the window and the source point fetched.
  std::vector<std::array<int, 4>> written;
};

std::uint32_t colour_of(int sx, int sy) { return static_cast<std::uint32_t>(sx * 16 + sy); }

class WindowCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(WindowCopy, FetchesAndWritesExactlyTheClip) {
  const CopyCase& c = GetParam();
  HeadlessWindows::Window window;
  window.size = c.window;
  // A window this tall has no picture held: nothing may be written into it.
  const std::int64_t pixels = std::int64_t{c.window.width} * c.window.height;
  if (pixels <= 64) window.picture.assign(static_cast<std::size_t>(pixels), 0);
  std::vector<std::array<int, 2>> fetched;
  copy_into_window(window, c.source, c.destination, [&](int sx, int sy, std::uint32_t& argb) {
    fetched.push_back({sx, sy});
    argb = colour_of(sx, sy);
    return true;
  });
  std::vector<std::array<int, 2>> expected_fetches;
  std::vector<std::uint32_t> expected_picture(window.picture.size(), 0);
  for (const auto& [x, y, sx, sy] : c.written) {
    expected_fetches.push_back({sx, sy});
    expected_picture[static_cast<std::size_t>(y * c.window.width + x)] = colour_of(sx, sy) | 0xFF000000u;
  }
  EXPECT_EQ(fetched, expected_fetches);
  EXPECT_EQ(window.picture, expected_picture);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, WindowCopy,
    ::testing::Values(
        CopyCase{"Whole", {2, 2}, {0, 0, 2, 2}, {0, 0, 2, 2}, {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}}},
        // Twice as large: each source point covers two by two window points.
        CopyCase{"Magnified", {4, 2}, {5, 7, 2, 1}, {0, 0, 4, 2},
                 {{0, 0, 5, 7}, {1, 0, 5, 7}, {2, 0, 6, 7}, {3, 0, 6, 7},
                  {0, 1, 5, 7}, {1, 1, 5, 7}, {2, 1, 6, 7}, {3, 1, 6, 7}}},
        CopyCase{"ClippedLeftAndBottom", {3, 3}, {0, 0, 2, 2}, {-1, 2, 2, 2}, {{0, 2, 1, 0}}},
        CopyCase{"RightOfTallWindow", {3, kTall}, {0, 0, 1, kTall}, {3, 0, 1, kTall}, {}},
        CopyCase{"LeftOfTallWindow", {3, kTall}, {0, 0, 4, kTall}, {-4, 0, 4, kTall}, {}},
        CopyCase{"BelowWindow", {3, 3}, {0, 0, 3, 3}, {0, 3, 3, 3}, {}},
        CopyCase{"EmptyDestination", {3, kTall}, {0, 0, 3, kTall}, {0, 0, 0, kTall}, {}},
        CopyCase{"EmptySource", {3, kTall}, {0, 0, 3, 0}, {0, 0, 3, kTall}, {}},
        CopyCase{"EmptyClientArea", {0, kTall}, {0, 0, 3, kTall}, {0, 0, 3, kTall}, {}}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kobu::platform

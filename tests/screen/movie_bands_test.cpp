// The parts of the client area around a movie's video window, which the back ends still
// present while it plays.
#include <gtest/gtest.h>

#include <vector>

#include "screen/display.h"

namespace kobu::screen {
namespace {

using platform::PixelRect;

struct BandCase {
  const char* name;
  PixelRect movie;
  std::vector<PixelRect> bands;
};

// The bands come in the order above, below, left, right, and empty ones are left out. The first
// two span the full width and the side ones only the movie's rows, so no pixel is in two bands.
const BandCase kBandCases[] = {
    {"inside", {10, 20, 30, 40}, {{0, 0, 100, 20}, {0, 60, 100, 40}, {0, 20, 10, 40}, {40, 20, 60, 40}}},
    {"touching the top-left corner", {0, 0, 50, 50}, {{0, 50, 100, 50}, {50, 0, 50, 50}}},
    {"covering everything", {-5, -5, 200, 200}, {}},
    {"past the right edge", {80, 10, 50, 10}, {{0, 0, 100, 10}, {0, 20, 100, 80}, {0, 10, 80, 10}}},
};

TEST(MovieBands, AboveBelowLeftAndRightClippedToTheArea) {
  for (const BandCase& c : kBandCases) EXPECT_EQ(movie_bands(c.movie, 100, 100), c.bands) << c.name;
}

TEST(MovieBands, ATransferMagnifiedTwiceCopiesWholeSourcePixelsAroundTheMovie) {
  // The movie starts 20 target pixels into the transfer, which is 10 source pixels at a
  // magnification of 2. The right band starts 40 target pixels in, so its source starts at 20.
  const TransferRects at{{0, 0, 50, 50}, {10, 10, 100, 100}};
  const std::vector<TransferRects> parts = around(at, {30, 30, 20, 20}, 2);
  const std::vector<TransferRects> expected = {
      {{0, 0, 50, 10}, {10, 10, 100, 20}},
      {{0, 20, 50, 30}, {10, 50, 100, 60}},
      {{0, 10, 10, 10}, {10, 30, 20, 20}},
      {{20, 10, 30, 10}, {50, 30, 60, 20}},
  };
  EXPECT_EQ(parts, expected);
}

}  // namespace
}  // namespace kobu::screen

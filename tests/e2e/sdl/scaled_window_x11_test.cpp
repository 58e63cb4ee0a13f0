// The game window enlarged on a desktop (Xvfb, 1600 × 1200): the window is a whole multiple of
// the game's 160 × 120 screen, resizable, and shows the screen in square blocks with black bars
// around it; clicks come back to the game at the game pixel under them; the screenshot is the
// window's picture. Each of the three presenters shows the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/e2e/sdl/band_game_fixture.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {
namespace {

class ScaledWindowOnX11 : public BandGameOnX11, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScaledWindowOnX11, TwiceTheScreenThenResizedToANonMultiple) {
  const XWindow window = start_band_game(std::string("--backend ") + GetParam() + " --scale 2");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(wait_until([&] {
    return x_.size(window) == std::pair{320, 240};
  })) << x_.size(window).first
      << "x" << x_.size(window).second;
  EXPECT_TRUE(shows(window, band_screen_shown(320, 240, 0, 0, 2)));
  EXPECT_TRUE(click_seen(window, 21, 201, "left 10 100"))
      << x_.title(window) << " exists " << x_.exists(window) << " other "
      << x_.find_window("bands ready", window).value_or(0) << " focus " << x_.input_focus() << " window " << window;
  EXPECT_TRUE(click_seen(window, 319, 239, "left 159 119")) << x_.title(window);

  // 500 × 300 holds the screen twice (three times would be 360 rows): centred, barred.
  ASSERT_TRUE(shell("timeout 10 xdotool windowsize --sync " + std::to_string(window) + " 500 300"));
  ASSERT_TRUE(wait_until([&] { return x_.size(window) == std::pair{500, 300}; }));
  EXPECT_TRUE(shows(window, band_screen_shown(500, 300, 90, 30, 2)));
  EXPECT_TRUE(click_seen(window, 191, 150, "left 50 60")) << x_.title(window);
  EXPECT_TRUE(click_seen(window, 89, 29, "left -1 -1")) << x_.title(window);  // over the bars: outside

  close_normally(window);
  EXPECT_EQ(read_file(dir_ / "shot.png"), png_of(band_screen_shown(500, 300, 90, 30, 2), dir_));
}

// Smoothly filtered, a window of 500 × 300 shows the screen as large as its shape allows:
// 400 × 300 between bars of 50 columns. The filter blends only across the bands' edges, so a
// band's middle rows keep its colour.
TEST_P(ScaledWindowOnX11, SmoothlyFilteredAsLargeAsTheShapeAllows) {
  const XWindow window = start_band_game(std::string("--backend ") + GetParam() + " --scale 1 --smooth");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(shell("timeout 10 xdotool windowsize --sync " + std::to_string(window) + " 500 300"));
  ASSERT_TRUE(wait_until([&] { return x_.size(window) == std::pair{500, 300}; }));
  auto as_expected = [](const ScreenPicture& shown) {
    if (shown.width != 500 || shown.height != 300) return false;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 500; ++x) {
        const std::uint32_t pixel = shown.pixels[static_cast<std::size_t>(y) * 500 + x];
        if ((x < 50 || x >= 450) && pixel != 0xFF000000u) return false;
      }
    }
    // A row in the middle of each band (window rows 30, 105, 180, 255 are game rows 12, 42, 72, 102).
    constexpr std::uint32_t kBandMiddles[4][2] = {
        {30, 0xFF203060}, {105, 0xFF605030}, {180, 0xFF306020}, {255, 0xFF803080}};
    for (const auto& [row, colour] : kBandMiddles)
      for (int x = 55; x < 445; ++x)
        if (shown.pixels[static_cast<std::size_t>(row) * 500 + x] != colour) return false;
    return true;
  };
  ScreenPicture shown;
  EXPECT_TRUE(wait_until([&] { return as_expected(shown = x_.grab(window)); }))
      << "at 0,0 " << std::hex << (shown.pixels.empty() ? 0 : shown.pixels[0]);
  // (175, 150) is 125 / 2.5 = 50 columns and 150 / 2.5 = 60 rows into the picture.
  EXPECT_TRUE(click_seen(window, 175, 150, "left 50 60")) << x_.title(window);
  EXPECT_TRUE(click_seen(window, 49, 0, "left -1 0")) << x_.title(window);
  close_normally(window);
}

INSTANTIATE_TEST_SUITE_P(Presenters, ScaledWindowOnX11, ::testing::Values("gdi", "ddraw", "d3d"));

TEST_F(BandGameOnX11, TheWindowOpensAtTheLargestMultipleThatFits) {
  const XWindow window = start_band_game("--backend gdi");
  ASSERT_NE(window, 0u);
  // 1600 × 1200 is ten times 160 × 120 (no window manager: no decorations to leave room for).
  ASSERT_TRUE(wait_until([&] {
    return x_.size(window) == std::pair{1600, 1200};
  })) << x_.size(window).first
      << "x" << x_.size(window).second;
  EXPECT_TRUE(click_seen(window, 805, 609, "left 80 60")) << x_.title(window);
}

// Eight times the screen the game starts with (210 × 49) would be 1680 columns, more than the
// desktop's 1600: the window is seven times it, and the program says so.
TEST_F(KobuOnX11, AScaleTooLargeForTheDesktopGivesTheLargestThatFitsAndSaysSo) {
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/echo_input.o"));
  start_kobu(dir_ / "Game", "--backend gdi --scale 8 -w");
  const std::optional<XWindow> window = wait_for_window("echo ready");
  ASSERT_TRUE(window) << "the game window did not appear\n" << output();
  EXPECT_EQ(x_.size(*window), (std::pair{1470, 343}));
  EXPECT_EQ(output(),
            "kobu: 8 times the game screen (210 x 49) does not fit the desktop (1600 x 1200); the window is 7 times it "
            "instead\n");
  close_normally(*window);
}

}  // namespace
}  // namespace kobu::testing

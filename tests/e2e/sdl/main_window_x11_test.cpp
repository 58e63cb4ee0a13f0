// The main window on a desktop (Xvfb): made once, where it stays, and black until the game
// draws into it, whichever presenter draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/program_backdrop.h"
#include "tests/e2e/sdl/band_game_fixture.h"
#include "tests/e2e/sdl/x11_window_log.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {
namespace {

class MainWindowOnX11 : public BandGameOnX11, public ::testing::WithParamInterface<const char*> {
 protected:
  std::string backend() const { return std::string("--backend ") + GetParam(); }
};

// A game folder without scripts: the start-up error box comes up over the main window, which
// has no game screen to show. The window was mapped once, at the place and size it has, and
// shows black around the box (the GDI-like presenter paints the backdrop picture there), not
// what was on the screen before it came.
TEST_P(MainWindowOnX11, OpensOnceWhereItStaysAndPaintedBehindAStartUpErrorBox) {
  x_.cover(0, 0, 1600, 1200, 0x40A0E0);
  X11WindowLog log;
  dir_.write("Game/save/.keep", "");
  start_kobu(dir_ / "Game", backend() + " --scale 4 -w");
  const std::optional<XWindow> box = wait_for_window("起動時のエラー");
  ASSERT_TRUE(box) << "no start-up error box\n" << output();
  const std::optional<XWindow> window = x_.find_window("tarnwick");
  ASSERT_TRUE(window);
  EXPECT_EQ(log.mapped_windows(), (std::vector<XWindow>{*window, *box}));

  // The screen before the game makes one is 210 × 49: four times that, centred on the desktop.
  EXPECT_EQ(x_.size(*window), (std::pair{840, 196}));
  EXPECT_EQ(x_.position(*window), (std::optional<std::pair<int, int>>{{380, 502}}));
  bool mapped = false;
  for (const WindowEvent& e : log.events()) {
    if (e.window != *window) continue;
    if (e.kind == WindowEvent::Mapped) mapped = true;
    if (mapped && e.kind == WindowEvent::Configured)
      ADD_FAILURE() << "moved to " << e.x << ", " << e.y << " (" << e.width << " x " << e.height
                    << ") after it was shown";
  }

  const bool backdrop = std::string(GetParam()) == "gdi";
  const platform::ProgramPicture picture = host::program_backdrop();
  const auto box_at = x_.position(*box);
  const std::pair<int, int> box_size = x_.size(*box);
  ASSERT_TRUE(box_at);
  // The box's rectangle in the window.
  const int box_x = box_at->first - 380, box_y = box_at->second - 502;
  const int box_width = box_size.first, box_height = box_size.second;
  std::string difference;
  const bool painted = wait_until([&] {
    const ScreenPicture shown = x_.grab(*window);
    if (shown.width != 840 || shown.height != 196) return false;
    for (int y = 0; y < 196; ++y) {
      for (int x = 0; x < 840; ++x) {
        if (x >= box_x && x < box_x + box_width && y >= box_y && y < box_y + box_height) continue;
        const std::uint32_t expected =
            backdrop ? picture.pixels[static_cast<std::size_t>(y / 4) * picture.width + x / 4] : 0xFF000000u;
        const std::uint32_t pixel = shown.pixels[static_cast<std::size_t>(y) * 840 + x];
        if (pixel != expected) {
          char text[96];
          std::snprintf(text, sizeof text, "at %d, %d: %08X, expected %08X", x, y, pixel, expected);
          difference = text;
          return false;
        }
      }
    }
    return true;
  });
  EXPECT_TRUE(painted) << difference;

  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + std::to_string(*box) + " key Return"));
  EXPECT_EQ(wait_for_exit(), (std::optional<int>{1})) << output();
}

// The window the game plays in is the one that was first shown: no presenter makes it again.
TEST_P(MainWindowOnX11, ThePresenterDrawsIntoTheWindowFirstShown) {
  X11WindowLog log;
  const XWindow window = start_band_game(backend() + " --scale 2");
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(shows(window, band_screen_shown(320, 240, 0, 0, 2)));
  EXPECT_EQ(log.mapped_windows(), (std::vector<XWindow>{window}));
  close_normally(window);
}

INSTANTIATE_TEST_SUITE_P(Presenters, MainWindowOnX11, ::testing::Values("gdi", "ddraw", "d3d"));

}  // namespace
}  // namespace kobu::testing

#pragma once
// The band game (tests/scripts/band_clicks.s) on an X server: its screen of four coloured
// bands, and the title telling where each left click landed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/sdl/band_screen_picture.h"
#include "tests/e2e/sdl/kobu_x11_fixture.h"

namespace kobu::testing {

class BandGameOnX11 : public KobuOnX11 {
 protected:
  XWindow start_band_game(const std::string& options) {
    dir_.write("Game/save/.keep", "");
    dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/band_clicks.o"));
    start_kobu(dir_ / "Game", options + " -w --screenshot " + dir_ / "shot.png");
    const std::optional<XWindow> window = wait_for_window("bands ready");
    EXPECT_TRUE(window) << "the game window did not appear\n" << output();
    return window.value_or(0);
  }

  // A left click at (x, y) of the window, and the title that tells where the game saw it.
  bool click_seen(XWindow window, int x, int y, const std::string& title) {
    return shell("timeout 10 xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                 std::to_string(y) + " click 1") &&
           wait_for_title(window, title);
  }

  ::testing::AssertionResult shows(XWindow window, const ScreenPicture& expected) {
    ScreenPicture shown;
    if (wait_until([&] { return (shown = x_.grab(window)) == expected; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << first_difference(shown, expected);
  }
};

}  // namespace kobu::testing

// The pointer on a desktop (Xvfb): a click that gives the window the keyboard is the game's
// too, and the position the game reads follows the pointer however it is moved.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>

#include "tests/e2e/sdl/band_game_fixture.h"

namespace kobu::testing {
namespace {

// The keyboard is elsewhere; the program is too busy to look at its events (stopped) while
// the window gets the keyboard and a click at once, as when the user clicks a window of a
// loaded machine to turn back to it. Both reach it together when it goes on: the click still
// counts, as it does on Windows.
TEST_F(BandGameOnX11, AClickThatGivesTheWindowTheKeyboardReachesTheGameHoweverLateItIsSeen) {
  const XWindow window = start_band_game("--backend gdi --scale 1");
  ASSERT_NE(window, 0u);
  const std::string id = std::to_string(window);
  x_.set_input_focus(0);
  ASSERT_EQ(kill(kobu_, SIGSTOP), 0);
  const bool acted = shell("timeout 10 xdotool windowfocus --sync " + id + " mousemove --window " + id + " 20 30 click 1");
  ASSERT_EQ(kill(kobu_, SIGCONT), 0);
  ASSERT_TRUE(acted);
  EXPECT_TRUE(wait_for_title(window, "left 20 30")) << x_.title(window);
  close_normally(window);
}

}  // namespace
}  // namespace kobu::testing

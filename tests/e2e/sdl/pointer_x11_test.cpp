// The pointer on a desktop (Xvfb): a click that gives the window the keyboard is the game's
// too, and the position the game reads follows the pointer however it is moved.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/e2e/sdl/band_game_fixture.h"
#include "tests/support/temp_dir.h"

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

// The position the game reads (mouse_x, mouse_y) follows the pointer, moved by xdotool as
// remote desktops and input sharing tools move it, through the enlarged window's blocks; no
// button is pressed, so only the pointer's motion can tell it.
TEST_F(KobuOnX11, TheMousePositionTheGameReadsFollowsThePointer) {
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/mouse_position.o"));
  start_kobu(dir_ / "Game", "--backend gdi --scale 2 -w");
  std::optional<XWindow> found;
  ASSERT_TRUE(wait_until([&] { return (found = x_.find_window_titled_from("mouse ")).has_value(); })) << output();
  const XWindow window = *found;
  ASSERT_TRUE(wait_until([&] { return x_.size(window) == std::pair{320, 240}; }));
  const std::string id = std::to_string(window);
  // Each point of the window, and the game pixel under it.
  struct Move {
    int x, y;
    const char* title;
  };
  for (const Move& move : {Move{61, 81, "mouse 30 40"}, Move{301, 201, "mouse 150 100"}, Move{0, 239, "mouse 0 119"}}) {
    ASSERT_TRUE(shell("timeout 10 xdotool mousemove --window " + id + " " + std::to_string(move.x) + " " +
                      std::to_string(move.y)));
    EXPECT_TRUE(wait_for_title(window, move.title)) << x_.title(window);
  }
  close_normally(window);
}

}  // namespace
}  // namespace kobu::testing

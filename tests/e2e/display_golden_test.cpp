// The screen as each display back end shows it, in a window and in full screen, against
// pictures checked in under tests/golden. With KOBU_UPDATE_GOLDEN=1 in the environment the
// tests write the pictures there instead (look at them before checking them in).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/golden.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;

struct Case {
  const char* backend;
  bool fullscreen;
  const char* golden;
};

// The scene of tests/scripts/golden_scene.s, ended with Escape once the game has run a
// while; full screen comes from Alt+Enter before that. The desktop is the headless one,
// 1920 x 1080, which has no mode of the screen's 160 x 120: full screen uses the desktop's
// mode, magnified nine times by every back end.
const Case kCases[] = {
    {"gdi", false, "display_gdi.png"},
    {"ddraw", false, "display_ddraw.png"},
    {"d3d", false, "display_d3d.png"},
    {"gdi", true, "display_gdi_fullscreen.png"},
    {"ddraw", true, "display_ddraw_fullscreen.png"},
    {"d3d", true, "display_d3d_fullscreen.png"},
};

TEST(DisplayGolden, EachBackEndShowsTheSceneAsItsPicture) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    TempDir dir;
    dir.write("Game/save/.keep", "");
    dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/golden_scene.o"));
    // The start-up takes a second of game time (the processor measurement); the events
    // come after it.
    dir.write("input.txt", c.fullscreen ? "1500 key down ALT\n1510 key down RETURN\n1520 key up RETURN\n"
                                          "1530 key up ALT\n2000 key down ESCAPE\n"
                                        : "1500 key down ESCAPE\n");
    const kobu::testing::KobuResult r =
        run_kobu(std::string("--headless --backend ") + c.backend + " --run-for 10000 --input " + dir / "input.txt" +
                 " --config-dir " + dir / "config" + " --appdata " + dir / "appdata" + " --screenshot " +
                 dir / "shot.png " + dir / "Game");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "");
    const std::string shot = read_file(dir / "shot.png");
    ASSERT_FALSE(shot.empty());
    kobu::testing::expect_golden(shot, c.golden);
  }
}

}  // namespace

// The text scene as the desktop platform draws it on an X server (Xvfb): the faces are the
// ones fontconfig finds for the standard names (IPA Mincho for "ＭＳ 明朝", the face the
// start-up chooses), compared with the picture checked in under tests/golden.
// KOBU_UPDATE_GOLDEN=1 writes the picture instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {
namespace {

TEST(TextOnX11, TheTextSceneIsItsPicture) {
  if (std::getenv("KOBU_TEST_XVFB") == nullptr) GTEST_SKIP() << "runs under ctest's xvfb-run only";
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/text_scene.o"));
  // Nothing moves in the scene: whenever the run ends, the window shows the same picture.
  // The screen is drawn through Mesa, which keeps allocations of every GL context it makes
  // and has unloaded itself by the time a sanitized build reports them: leak checking is off
  // for this run (address checking stays on).
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(KOBU_BINARY) +
                              " --backend gdi --scale 1 -w --run-for 2500 --config-dir " + dir / "config" + " --appdata " +
                              dir / "appdata" + " --screenshot " + dir / "shot.png " + dir / "Game" + " 2>&1";
  const KobuResult r = run_command(command);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string shot = read_file(dir / "shot.png");
  ASSERT_FALSE(shot.empty()) << r.output;
  const std::string golden_path = std::string(KOBU_GOLDEN_DIR) + "/text_sdl.png";
  if (std::getenv("KOBU_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << shot;
    return;
  }
  EXPECT_TRUE(shot == read_file(golden_path)) << "differs from " << golden_path;
}

}  // namespace
}  // namespace kobu::testing

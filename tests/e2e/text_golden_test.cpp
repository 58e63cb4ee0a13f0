// Text across, in one bit, outlined over black and over a frame with alpha, and down a
// column, as the headless platform draws it (every face from IPA Gothic), against the
// picture checked in under tests/golden. KOBU_UPDATE_GOLDEN=1 writes the picture instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;

TEST(TextGolden, TheTextSceneIsItsPicture) {
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/text_scene.o"));
  dir.write("input.txt", "1500 key down ESCAPE\n");
  const kobu::testing::KobuResult r =
      run_kobu("--headless --backend gdi --run-for 10000 --input " + dir / "input.txt" + " --config-dir " +
               dir / "config" + " --appdata " + dir / "appdata" + " --screenshot " + dir / "shot.png " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "");
  const std::string shot = read_file(dir / "shot.png");
  ASSERT_FALSE(shot.empty());
  const std::string golden_path = std::string(KOBU_GOLDEN_DIR) + "/text_headless.png";
  if (std::getenv("KOBU_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << shot;
    return;
  }
  EXPECT_TRUE(shot == read_file(golden_path)) << "differs from " << golden_path;
}

}  // namespace

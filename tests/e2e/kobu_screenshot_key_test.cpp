// The screenshot key in a whole run: F12 from the timed input writes the screen into the
// save folder's screenshots folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;

// The contents of every file under the application-data folder's screenshots folders, by
// name.
std::map<std::string, std::string> screenshots(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "appdata")) {
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "screenshots")
      files[entry.path().filename().string()] = read_file(entry.path().string());
  }
  return files;
}

TEST(KobuScreenshotKey, F12WritesTheScreenIntoTheSaveFolder) {
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/golden_scene.o"));
  // Twice within the virtual clock's second 12:00:01, once a second later; the scene stays
  // until Escape.
  dir.write("input.txt",
            "1500 key down F12\n1510 key up F12\n1600 key down F12\n1610 key up F12\n2500 key down F12\n"
            "3000 key down ESCAPE\n");
  const kobu::testing::KobuResult r =
      run_kobu("--headless --backend gdi --run-for 60000 --config-dir " + dir / "config" + " --appdata " +
               dir / "appdata" + " --input " + dir / "input.txt --screenshot " + dir / "end.png " + dir / "Game");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // The scene does not change after it is drawn: each screenshot is the picture the run
  // ends with, byte for byte.
  const std::string end = read_file(dir / "end.png");
  ASSERT_GT(end.size(), 24u);
  const std::map<std::string, std::string> expected = {
      {"20000101-120001-1.png", end}, {"20000101-120001-2.png", end}, {"20000101-120002-1.png", end}};
  EXPECT_TRUE(screenshots(dir) == expected);
}

}  // namespace

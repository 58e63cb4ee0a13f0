// The demo game played headless for a few seconds of game time, as CI plays it: its
// screenshot at three moments (the day scene with its banner, the mask wipe under way, the
// night with its wave) must be the checked-in picture, for the software-composed and the
// GPU-composed back ends. KOBU_UPDATE_GOLDEN=1 writes the pictures instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;

struct Moment {
  const char* backend;
  int run_for_ms;
  const char* golden;
};

// The click comes at 2510 ms of clock time; the start-up's processor measurement takes the
// first second.
const Moment kMoments[] = {
    {"gdi", 1200, "demo_day_gdi.png"},   {"gdi", 2000, "demo_wipe_gdi.png"},   {"gdi", 2900, "demo_night_gdi.png"},
    {"d3d", 1200, "demo_day_d3d.png"},   {"d3d", 2000, "demo_wipe_d3d.png"},   {"d3d", 2900, "demo_night_d3d.png"},
};

class DemoGolden : public ::testing::TestWithParam<Moment> {};

TEST_P(DemoGolden, ScreenshotIsThePicture) {
  const Moment& m = GetParam();
  TempDir dir;
  // A copy of the game, so that its log and saves stay out of the build's game folder.
  std::filesystem::copy(KOBU_DEMO_GAME, dir / "Demo", std::filesystem::copy_options::recursive);
  dir.write("input.txt", "2500 move 300 200\n2510 click left\n");
  const kobu::testing::KobuResult r =
      run_kobu(std::string("--headless -w --backend ") + m.backend + " --run-for " + std::to_string(m.run_for_ms) +
               " --input " + dir / "input.txt" + " --config-dir " + dir / "config" + " --appdata " +
               dir / "appdata" + " --screenshot " + dir / "shot.png " + dir / "Demo");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "");
  const std::string shot = read_file(dir / "shot.png");
  ASSERT_FALSE(shot.empty());
  const std::string golden_path = std::string(KOBU_GOLDEN_DIR) + "/" + m.golden;
  if (std::getenv("KOBU_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << shot;
    return;
  }
  EXPECT_TRUE(shot == read_file(golden_path)) << "differs from " << golden_path;
}

// The click that ends the night keeps the counts of days and nights in the save folder;
// the next start's title reads them back.
TEST(DemoSave, TheNextStartShowsTheCountsOfTheLast) {
  TempDir dir;
  std::filesystem::copy(KOBU_DEMO_GAME, dir / "Demo", std::filesystem::copy_options::recursive);
  dir.write("input.txt", "2500 move 300 200\n2510 click left\n4000 click left\n");
  const std::string common = " --config-dir " + dir / "config" + " --appdata " + dir / "appdata" + " ";
  kobu::testing::KobuResult r = run_kobu("--headless -w --backend gdi --run-for 5000 --input " + dir / "input.txt" +
                                         common + dir / "Demo");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(read_file(dir / "appdata/Pellorin/KOBUDEMO/demo.sav").empty());
  r = run_kobu("--headless -w --backend gdi --run-for 1200 --screenshot " + dir / "shot.png" + common + dir / "Demo");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string shot = read_file(dir / "shot.png");
  ASSERT_FALSE(shot.empty());
  const std::string golden_path = std::string(KOBU_GOLDEN_DIR) + "/demo_day_saved_gdi.png";
  if (std::getenv("KOBU_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << shot;
    return;
  }
  EXPECT_TRUE(shot == read_file(golden_path)) << "differs from " << golden_path;
  // The fresh game's day says 0 and 0; this one does not.
  EXPECT_FALSE(shot == read_file(std::string(KOBU_GOLDEN_DIR) + "/demo_day_gdi.png"));
}

INSTANTIATE_TEST_SUITE_P(Moments, DemoGolden, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                           std::string name = info.param.golden;
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (c == '_') c = 'X';
                           return name;
                         });

}  // namespace

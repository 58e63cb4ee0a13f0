// The game's pace as a reader sets it: --speed for a whole run, fast-forward on its key,
// and --skip-read stopping fast-forward where the story goes on to lines not read before.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/demo_game.h"
#include "tests/e2e/golden.h"

namespace kobu::testing {
namespace {

// The playthrough's times are the game's: at four times the pace the run reaches the
// ending's picture, byte for byte, in a quarter of the time --run-for counts.
TEST(KobuPacing, AtFourTimesTheSpeedTheEndingComesInAQuarterOfTheRun) {
  DemoRun demo;
  expect_golden(demo.screenshot("gdi", 9000 / 4, kDemoKeys, " --speed 4"), "demo_ending_gdi.png");
}

// The key held from the title's click on, the game runs eight times as fast: the same
// picture again sooner (the key itself never reaches the game). The click comes at 2500 ms
// of the input's clock, 1504 ms into the game (its start-up takes the first 996); the
// 7496 ms left until 9000 pass in 937.
TEST(KobuPacing, FastForwardHeldRunsTheGameEightTimesAsFast) {
  DemoRun demo;
  const std::string held = "2500 key down F8\n" + std::string(kDemoKeys);
  expect_golden(demo.screenshot("gdi", 1504 + (7496 + 7) / 8, held), "demo_ending_gdi.png");
}

TEST(KobuPacing, SkipReadStopsFastForwardAtTheFirstLineNotReadBefore) {
  DemoRun demo;
  // Read as far as the answers, then quit before answering.
  const KobuResult first = demo.run_with(5000, kDemoKeys, " --skip-read");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  const std::string lines = demo.save_folder() + "/kobu_read_lines.dat";
  ASSERT_TRUE(std::filesystem::exists(lines));
  EXPECT_EQ(std::filesystem::file_size(lines), 7u * 8);  // the title's three, Mio, her question, two answers
  // A new playthrough (the story from its start) that knows those lines, fast-forwarding
  // all the way: what was read flies by, the ending's line stops it.
  DemoRun again;
  std::filesystem::create_directories(again.save_folder());
  std::filesystem::copy_file(lines, again.save_folder() + "/kobu_read_lines.dat");
  const KobuResult second =
      again.run_with(3000, "2500 key down F8\n" + std::string(kDemoKeys), " --skip-read --verbose");
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(second.output,
            "kobu: [pacing] fast-forward stops at a line not read before: "
            "ふもとの草の上で、ふたりは流れ星を数えた。\n");
}

}  // namespace
}  // namespace kobu::testing

// The backlog on its key in a playthrough of the demo: it lists the lines read so far, the
// game's time stands while it is open, and what the player does meanwhile never reaches
// the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/demo_game.h"

namespace kobu::testing {
namespace {

// The keyboard's way, with the backlog open from 5300 to 6300 of the input's clock, after
// Down chose the second answer. Meanwhile a click on the first answer, Enter and the wheel
// are the backlog's; the pointer goes back where it was before Escape closes it. The game's
// time stood still for that second, so the Enter at 6500 comes at the game time the
// keyboard's way gives it at 5500, and the ending's click 1000 later: the story is the one
// told without the backlog, at the same times but that the Enter is taken one pass of the
// main loop (16 ms) sooner, the passes falling at other moments after the pause. The
// answers, drawn again as Down moved the choice, are not finished lines yet when the
// backlog opens, so it lists the five before them.
TEST(KobuBacklog, OpenTheGameStandsAndGetsNothingAndItListsTheLinesRead) {
  DemoRun demo;
  const KobuResult r = demo.run_with(13000,
                                     "2500 move 300 200\n2510 click left\n"
                                     "5000 key down DOWN\n5050 key up DOWN\n"
                                     "5300 key down F11\n5350 key up F11\n"
                                     "5400 move 300 180\n5410 click left\n"
                                     "5500 key down RETURN\n5550 key up RETURN\n"
                                     "5600 wheel 120\n5700 type \"a\"\n"
                                     "6200 move 300 200\n"
                                     "6300 key down ESCAPE\n6350 key up ESCAPE\n"
                                     "6500 key down RETURN\n6550 key up RETURN\n"
                                     "11300 click left\n",
                                     " --verbose --text-log " + demo.folder("text.log"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output,
            "kobu: [backlog] open at 4304 ms of the game's time\n"
            "kobu: [backlog] lines 1 to 5 of 5\n"
            "kobu: [backlog]   星降る丘\n"
            "kobu: [backlog]   つづきは第1景から・結末0回\n"
            "kobu: [backlog]   夜の丘にて\n"
            "kobu: [backlog]   ミオ\n"
            "kobu: [backlog]   「今夜は星がよく見えるね。丘の上まで行こうか？」\n"
            "kobu: [backlog] closed at 4304 ms of the game's time\n");
  EXPECT_EQ(read_file(demo.folder("text.log")),
            "1\t星降る丘\n"
            "1\tつづきは第1景から・結末0回\n"
            "1\t夜の丘にて\n"
            "2961\tミオ\n"
            "2961\t「今夜は星がよく見えるね。丘の上まで行こうか？」\n"
            "3729\t「うん、行こう！」\n"
            "3729\t「ここで一緒に見よう」\n"
            "7605\tふもとの草の上で、ふたりは流れ星を数えた。\n"
            "8262\t― おしまい ―\n"
            "9302\t星降る丘\n"
            "9302\tつづきは第1景から・結末1回\n");
}

// The same key again closes it; a key in the settings store takes its place.
TEST(KobuBacklog, ItsOwnKeyClosesItAndAKeyInTheStoreTakesItsPlace) {
  const std::string title =
      "kobu: [backlog] lines 1 to 3 of 3\n"
      "kobu: [backlog]   星降る丘\n"
      "kobu: [backlog]   つづきは第1景から・結末0回\n"
      "kobu: [backlog]   夜の丘にて\n";
  DemoRun demo;
  const KobuResult f11 = demo.run_with(3000, "2000 key down F11\n2300 key up F11\n2400 key down F11\n", " --verbose");
  EXPECT_EQ(f11.exit_code, 0);
  EXPECT_EQ(f11.output, "kobu: [backlog] open at 1008 ms of the game's time\n" + title +
                            "kobu: [backlog] closed at 1008 ms of the game's time\n");

  std::filesystem::create_directories(demo.folder("config/registry/software/Kobu"));
  std::ofstream(demo.folder("config/registry/software/Kobu/Keys.txt")) << "Backlog=0x76\n";
  const KobuResult f7 =
      demo.run_with(3000, "2000 key down F11\n2100 key up F11\n2200 key down F7\n2300 key down ESCAPE\n", " --verbose");
  EXPECT_EQ(f7.exit_code, 0);
  EXPECT_EQ(f7.output, "kobu: [backlog] open at 1200 ms of the game's time\n" + title +
                           "kobu: [backlog] closed at 1200 ms of the game's time\n");
}

}  // namespace
}  // namespace kobu::testing

// The game's text as lines a reader would write down, from a whole playthrough of the demo:
// its captions drawn whole, its question and ending typed a character at a time.
#include <gtest/gtest.h>

#include "tests/e2e/demo_game.h"

namespace kobu::testing {
namespace {

TEST(KobuTextLog, TheDemoPlayedThroughAsItsReaderReadsIt) {
  DemoRun demo;
  // The keyboard's way to the second answer, and the last click that counts the ending.
  const std::string log = demo.text_log(12000, std::string(kDemoKeys) + "10300 click left\n");
  EXPECT_EQ(log,
            "1\t星降る丘\n"
            "1\tつづきは第1景から・結末0回\n"
            "1\t夜の丘にて\n"
            "2961\tミオ\n"
            "2961\t「今夜は星がよく見えるね。丘の上まで行こうか？」\n"
            "3729\t「うん、行こう！」\n"
            "3729\t「ここで一緒に見よう」\n"
            "7621\tふもとの草の上で、ふたりは流れ星を数えた。\n"
            "8278\t― おしまい ―\n"
            "9302\t星降る丘\n"
            "9302\tつづきは第1景から・結末1回\n");
}

TEST(KobuTextLog, ALogThatCannotBeWrittenStopsTheRunBeforeItStarts) {
  TempDir dir;
  const KobuResult r = run_kobu("--headless --run-for 100 --config-dir " + dir / "config" + " --appdata " + dir / "appdata" +
                                " --text-log " + dir / "no/such/folder/text.log " +
                                std::string(KOBU_SAMPLE_GAME));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.output, "kobu: cannot write the text log " + dir / "no/such/folder/text.log" +
                          ": No such file or directory\n");
}

}  // namespace
}  // namespace kobu::testing

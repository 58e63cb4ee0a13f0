// The memory budget as a player or a game maker meets it: --memory-limit on the command
// line, and a script that asks for more frames than the budget holds.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text_encoding.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::platform::sjis;
using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;
using Result = kobu::testing::KobuResult;

TEST(KobuMemory, ATinyLimitRefusesTheFourthFullScreenFrameAndTheLogSaysWhy) {
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/many_frames.o"));
  const Result r = run_kobu("--headless --backend gdi --run-for 10000 --memory-limit 4M --config-dir " + dir / "config" +
                            " --appdata " + dir / "appdata " + dir / "Game");
  // The script's error box, printed by the headless platform, is the system's own.
  EXPECT_NE(r.output.find("] フレーム枚数が最大数を越えました。\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.substr(0, 10), "[frame in ") << r.output;
  const std::string log = read_file(dir / "Game/save/kobu_error.log");
  EXPECT_NE(log.find("\r\n" + sjis("メモリの上限") + "\r\n" +
                     sjis("フレーム（640×480、32ビット）に1228832バイトが要りますが、メモリの上限4MiBのうち3686496バイトが"
                          "使われています（上限は --memory-limit で変えられます）") +
                     "\r\n\r\n"),
            std::string::npos)
      << log;
  // The same line is in the trace, which --verbose shows.
  const Result verbose = run_kobu("--headless --backend gdi --run-for 10000 --memory-limit 4M --verbose --config-dir " +
                                  dir / "config" + " --appdata " + dir / "appdata " + dir / "Game");
  EXPECT_NE(verbose.output.find("kobu: [memory] フレーム（640×480、32ビット）に1228832バイトが要りますが、メモリの上限4MiB"
                                "のうち3686496バイトが使われています（上限は --memory-limit で変えられます）\n"),
            std::string::npos)
      << verbose.output;
}

TEST(KobuMemory, TheLimitTakesASizeInBytesOrWholeUnits) {
  struct Case {
    std::string value;
    int exit_code;
    std::string output;
  };
  const std::string refusal = "kobu: --memory-limit takes a size such as 512M or 2G (bytes, or K, M, G)\n";
  const Case kCases[] = {
      {"0", 2, refusal}, {"12X", 2, refusal}, {"-5M", 2, refusal}, {"99999999999G", 2, refusal},
  };
  for (const Case& c : kCases) {
    const Result r = run_kobu("--memory-limit " + c.value);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.value;
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << c.value << "\n" << r.output;
  }
  EXPECT_EQ(run_kobu("--memory-limit").output.substr(0, 40), "kobu: option --memory-limit needs a valu");
  const std::string help = run_kobu("--help").output;
  EXPECT_NE(help.find("  --memory-limit SIZE  "), std::string::npos) << help;
}

}  // namespace

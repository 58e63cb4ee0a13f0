#include "host/program.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"

namespace kobu::host {
namespace {

using platform::sjis;

TEST(ScriptFailureLine, NamesTheScriptThePositionTheCommandAndTheMessage) {
  struct Case {
    base::ScriptFailure failure;
    std::string line;
  };
  const Case kCases[] = {
      {{"goto", sjis("ラベルがありません"), 12, 345, "tarnwick"},
       "the script tarnwick stopped with an error at code position 345 (line 12) in goto: ラベルがありません"},
      // No line number was set; the box's two lines become one.
      {{"fload", sjis("壊れたデータを読み込もうとしました\n読み込みを中断します"), -1, 8, sjis("セーブ")},
       "the script セーブ stopped with an error at code position 8 in fload: "
       "壊れたデータを読み込もうとしました 読み込みを中断します"},
  };
  for (const Case& c : kCases) EXPECT_EQ(script_failure_line(c.failure), c.line);
}

// A game folder of one script, run by the program as `kobu --headless` runs it.
struct ProgramRun {
  testing::TempDir dir;
  CommandLine command_line;
  explicit ProgramRun(const std::string& script) {
    dir.write("game/obj/tarnwick.o", testing::read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/" + script));
    command_line.game_dir = dir / "game";
    command_line.game_options = "-w";
    command_line.headless = true;
    command_line.backend = Backend::Gdi;
    command_line.run_for_ms = 60000;
    command_line.platform.config_dir = dir / "config";
    command_line.platform.app_data_dir = dir / "appdata";
  }
};

// Once the main script is loaded and the running marker written, the input method's status
// window is closed for the main window.
TEST(RunProgram, ClosesTheInputMethodsStatusWindowBeforeTheGameStarts) {
  ProgramRun run("loop.o");
  platform::HeadlessPlatform platform(run.command_line.platform);
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime(platform);
  EXPECT_EQ(run_program(runtime, run.command_line), 0);
  EXPECT_EQ(platform.input().ime_status_closes(), 1);
  const platform::WindowHandle closed_for = platform.input().ime_status_window();
  EXPECT_NE(closed_for, platform::kNoWindow);
  EXPECT_FALSE(platform.windows().is_window(closed_for));  // the main window, gone at the end

  // Without its first script the game never starts, and the status window stays.
  ProgramRun missing("loop.o");
  std::filesystem::remove(missing.dir / "game/obj/tarnwick.o");
  platform::HeadlessPlatform other(missing.command_line.platform);
  other.dialogs().set_transcript(nullptr);
  engine::Runtime other_runtime(other);
  EXPECT_EQ(run_program(other_runtime, missing.command_line), kExitCannotStart);
  EXPECT_EQ(other.input().ime_status_closes(), 0);
}

}  // namespace
}  // namespace kobu::host

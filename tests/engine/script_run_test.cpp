// Assembled scripts run in a headless runtime, as a game would run them.
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/system_bank.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_dir.h"
#include "vm/tasks.h"

namespace kobu::engine {
namespace {

struct ScriptRun {
  testing::TempDir dir;
  platform::HeadlessPlatform platform;
  Runtime runtime{platform};

  explicit ScriptRun(const std::string& script) {
    platform.dialogs().set_transcript(nullptr);
    dir.write("game/obj/tarnwick.o", testing::read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/" + script + ".o"));
    platform.files().set_current_directory(platform.files().engine_path(dir / "game").value());
    register_system_bank(runtime);
  }
  // Passes until the main task has ended (or a generous number of passes went by).
  bool run() {
    if (!runtime.machine.start_main_task("tarnwick")) return false;
    for (int pass = 0; pass < 10000 && runtime.machine.tasks().at(0); ++pass) {
      platform.clock().sleep(1);
      vm::run_due_tasks(runtime.machine, runtime.diagnostics.clock_ms());
    }
    return runtime.machine.tasks().at(0) == nullptr;
  }
};

TEST(ScriptRun, TheLoopScriptCountsAndShowsItsTotalInTheTitle) {
  ScriptRun r("loop");
  ASSERT_TRUE(r.run());
  EXPECT_EQ(r.runtime.state.window_title, "total 45 after 10 rounds");
  EXPECT_TRUE(r.platform.dialogs().boxes().empty());
}

}  // namespace
}  // namespace kobu::engine

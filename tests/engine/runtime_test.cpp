/*
 * Starts a main task by name in a Runtime on the headless platform and checks where its object
 * code comes from and how the task ends. The fixture makes a temporary game directory current; a
 * test then writes an archive or loose file there, calls start_main_task and lets run() make
 * passes until task slot 0 is empty. Script errors show up as recorded dialog boxes.
 */
#include "engine/runtime.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/bytes.h"
#include "tests/support/temp_dir.h"
#include "vm/tasks.h"

namespace kobu::engine {
namespace {

using kobu::testing::bytes;

// An archive with the one member "tarnwick.o", stored as plain literals.
void write_obj_archive(const kobu::testing::TempDir& dir, const std::string& image) {
  auto u32 = [](std::uint32_t v) { return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); };
  const auto size = static_cast<std::uint32_t>(image.size());
  dir.write("game/OBJ.AT2", u32(0) + u32(0) + u32(size) + u32(0) + u32(size) + u32(0));
  // The explicit length 11 keeps the zero byte after the 10 characters of the name; built from the
  // bare literal, the string would stop before it.
  dir.write("game/obj.nme", std::string("tarnwick.o\0", 11) + u32(0));
  dir.write("game/obj.det", image);
}

struct Fixture {
  kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform;
  Runtime runtime{platform};
  Fixture() {
    platform.dialogs().set_transcript(nullptr);
    dir.write("game/.keep", "");
    platform.files().set_current_directory(platform.files().engine_path(dir / "game").value());
  }
  // Runs passes until the main task has gone.
  void run() {
    // The limit of 100 passes lets a script that does not end fail the test's later checks instead
    // of hanging it.
    for (int pass = 0; pass < 100 && runtime.machine.tasks().at(0); ++pass) {
      platform.clock().sleep(16);
      vm::run_due_tasks(runtime.machine, runtime.diagnostics.clock_ms());
    }
  }
};

TEST(Runtime, TheMachineReadsObjectFilesFromArchives) {
  Fixture f;
  // Command 18 ends the task.
  write_obj_archive(f.dir, bytes({0x25, 18}));
  ASSERT_TRUE(f.runtime.machine.start_main_task("tarnwick"));
  // Two bytes, 0x25 and 18, so the size is that of the member's image.
  EXPECT_EQ(f.runtime.machine.tasks().at(0)->code.size, 2);
  f.run();
  EXPECT_EQ(f.runtime.machine.tasks().at(0), nullptr);
  EXPECT_TRUE(f.platform.dialogs().boxes().empty());
}

TEST(Runtime, ALooseObjectFileShadowsTheArchiveMember) {
  Fixture f;
  write_obj_archive(f.dir, bytes({0x25, 18}));
  // An invalid opcode: the loose file is the one run (the stored position is after it).
  f.dir.write("game/Obj/Tarnwick.O", bytes({0x04}));
  ASSERT_TRUE(f.runtime.machine.start_main_task("tarnwick"));
  f.run();
  ASSERT_EQ(f.platform.dialogs().boxes().size(), 1u);
  EXPECT_EQ(f.platform.dialogs().boxes()[0].caption, platform::sjis("実行時のエラー in -1(1:tarnwick)"));
}

TEST(Runtime, AMissingMainScriptIsAFailedStart) {
  Fixture f;
  EXPECT_FALSE(f.runtime.machine.start_main_task("tarnwick"));
  EXPECT_EQ(f.runtime.machine.tasks().at(0), nullptr);
}

}  // namespace
}  // namespace kobu::engine

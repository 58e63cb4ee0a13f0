// The screenshot key: the file it writes into the save folder, its name, and the note in
// the window title.
#include "host/screenshot_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/message_pump.h"
#include "data/save_folder.h"
#include "engine/runtime.h"
#include "host/window_procedure.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"
#include "tests/support/temp_dir.h"

namespace kobu::host {
namespace {

using namespace platform;

PlatformOptions options_in(const testing::TempDir& dir) {
  PlatformOptions o;
  o.app_data_dir = dir / "appdata";
  return o;
}

// Members are built in this order and destroyed in reverse: the platform's options need the
// folder, and the runtime refers to the platform.
struct Fixture {
  testing::TempDir dir;
  HeadlessPlatform platform{options_in(dir)};
  engine::Runtime runtime{platform};
  WindowHandle window = kNoWindow;
  Fixture() {
    // The window procedure holds a pointer to this fixture, so the fixture must stay where it was
    // built for as long as the window lives.
    platform.windows().register_class(
        {"KobuStageShell", [this](const Message& m) { return window_procedure(runtime, m); }, 109});
    WindowParams params;
    params.class_name = "KobuStageShell";
    params.title = "tarnwick";
    params.width = 32, params.height = 24;
    window = runtime.state.main_window = platform.windows().create_window(params);
    platform.windows().show_window(window, SW_SHOWNORMAL);
    base::pump_messages(platform.windows());
  }
  std::string title() { return platform.windows().title(window); }
  // The folder is asked of the program's own save_folder and turned into a disk path, so that
  // std::filesystem can look at what was written.
  std::string shots() {
    return platform.files().native_path(data::save_folder(runtime.settings, platform.files()) + "\\screenshots");
  }
  // Key events are only queued, so the pump has to run before the file and the title can be
  // checked.
  void press() {
    platform.key_event(kScreenshotKey, true);
    platform.key_event(kScreenshotKey, false);
    base::pump_messages(platform.windows());
  }
};

const std::string kSaved = sjis(" - スクリーンショットを保存しました: screenshots\\");

TEST(ScreenshotKey, NamesCountWithinTheSameSecond) {
  // The milliseconds, 600 here, do not enter the name. The count after the second tells apart
  // shots taken within it, and is not padded.
  EXPECT_EQ(screenshot_file_name({2000, 1, 2, 3, 4, 5, 600}, 1), "20000102-030405-1.png");
  EXPECT_EQ(screenshot_file_name({2027, 12, 31, 23, 59, 59, 0}, 12), "20271231-235959-12.png");
}

TEST(ScreenshotKey, WritesTheWindowPictureAndNeverOverwrites) {
  Fixture f;
  f.press();
  // The virtual clock has not moved between the presses, so both fall into the same second and the
  // second one takes count 2.
  f.press();
  // The local time of the virtual clock's start, 2000/01/01 12:00:00.
  const std::string first = f.shots() + "/20000101-120000-1.png", second = f.shots() + "/20000101-120000-2.png";
  ASSERT_TRUE(std::filesystem::exists(first));
  ASSERT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(f.title(), "tarnwick" + kSaved + "20000101-120000-2.png");
  // Both are the window's picture, as --screenshot writes it.
  ASSERT_TRUE(f.platform.write_screenshot(f.dir / "window.png"));
  EXPECT_EQ(testing::read_file(first), testing::read_file(f.dir / "window.png"));
  EXPECT_EQ(testing::read_file(second), testing::read_file(f.dir / "window.png"));
  // A file of the name already there is kept.
  std::filesystem::remove(first);
  f.dir.write("appdata/keep.txt", "");
  std::filesystem::copy_file(f.dir / "appdata/keep.txt", first);
  f.press();
  EXPECT_EQ(testing::read_file(first), "");
  EXPECT_TRUE(std::filesystem::exists(f.shots() + "/20000101-120000-3.png"));
}

TEST(ScreenshotKey, TheTitleComesBackAfterTwoSecondsUnlessTheGameSetAnother) {
  Fixture f;
  f.press();
  EXPECT_EQ(f.title(), "tarnwick" + kSaved + "20000101-120000-1.png");
  // One millisecond short of the note's time end_title_note leaves the title alone. The single
  // millisecond slept below completes it.
  f.platform.clock().sleep(kTitleNoteMs - 1);
  end_title_note(f.runtime);
  EXPECT_EQ(f.title(), "tarnwick" + kSaved + "20000101-120000-1.png");
  f.platform.clock().sleep(1);
  end_title_note(f.runtime);
  EXPECT_EQ(f.title(), "tarnwick");

  f.press();
  // The title is no longer the one the note put there, so when the note ends it must not bring
  // back the old title over the new one.
  f.platform.windows().set_title(f.window, sjis("第二章"));
  f.platform.clock().sleep(kTitleNoteMs);
  end_title_note(f.runtime);
  EXPECT_EQ(f.title(), sjis("第二章"));
}

// A plain file at that path keeps the folders below it from being created, so the shot has nowhere
// to go.
TEST(ScreenshotKey, AFolderThatCannotBeMadeIsSaidInTheTitle) {
  Fixture f;
  // A file where the save folder would be.
  f.dir.write("appdata/Pellorin", "");
  f.press();
  EXPECT_EQ(f.title(), "tarnwick" + sjis(" - スクリーンショットを保存できませんでした"));
}

}  // namespace
}  // namespace kobu::host

#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/base_services.h"
#include "tests/support/temp_dir.h"

namespace kobu::base {
namespace {

using platform::sjis;

// Base services on a headless platform whose data folder is a fresh folder with a save folder.
struct Fixture {
  // Declared before the platform because the constructor already needs its path for the config
  // folder, and before the services, which refer to the platform.
  testing::TempDir dir;
  platform::HeadlessPlatform platform;
  testing::BaseServices services{platform};

  explicit Fixture(platform::BoxAnswer answer = platform::BoxAnswer::Ok)
      : platform([&] {
          platform::PlatformOptions o;
          o.answer = answer;
          o.config_dir = dir / "config";
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
    dir.write("game/save/.keep", "");
    services.settings.data_folder = platform.files().engine_path(dir / "game").value();
  }
  std::string log() const { return testing::read_file(dir / "game/save/kobu_error.log"); }
};

TEST(ScriptCaption, NameLinePositionAndScript) {
  // Building a caption does not need a task, so the pointer to the task state may be null here.
  ScriptSite site{12, 345, "tarnwick", nullptr};
  EXPECT_EQ(Diagnostics::script_caption("goto", site), "goto in 12(345:tarnwick)");
  site.line = -1;
  EXPECT_EQ(Diagnostics::script_caption("spset", site), "spset in -1(345:tarnwick)");
}

TEST(WriteLog, EntryIsStampCaptionTextAndEmptyLineWithTextModeLineEnds) {
  Fixture f;
  f.services.diagnostics.write_log(sjis("起動しました"), sjis("情報"));
  // The headless clock starts at 2000/01/01 12:00:00.
  EXPECT_EQ(f.log(), "2000/01/01 12:00:00\r\n" + sjis("情報") + "\r\n" + sjis("起動しました") + "\r\n\r\n");
  // CP932 bytes, not UTF-8.
  EXPECT_EQ(sjis("情報"), "\x8f\xee\x95\xf1");
}

TEST(WriteLog, PercentSignsAndLineFeedsInsideTextAreWrittenAsTheyAre) {
  Fixture f;
  // 61,000 ms are one minute and one second, which moves the stamp from 12:00:00 to 12:01:01.
  f.platform.clock().advance_ms(61'000);
  f.services.diagnostics.write_log("value %d\nline two", "caption %s%d");
  f.services.diagnostics.write_log("second", "entry");
  EXPECT_EQ(f.log(),
            "2000/01/01 12:01:01\r\ncaption %s%d\r\nvalue %d\r\nline two\r\n\r\n"
            "2000/01/01 12:01:01\r\nentry\r\nsecond\r\n\r\n");
}

TEST(WriteLog, NothingIsLoggedWithoutTheSaveFolder) {
  Fixture f;
  f.services.settings.data_folder = f.platform.files().engine_path(f.dir / "elsewhere").value();
  f.services.diagnostics.write_log("text", "caption");
  EXPECT_EQ(f.platform.files().file_attributes(f.services.settings.data_folder), platform::INVALID_FILE_ATTRIBUTES);
}

// Before the data folder is known (the start-up's first entry) the log is "\save\..." at the
// root of the current directory's drive, the install folder: never at the disk's root.
TEST(WriteLog, BeforeTheDataFolderIsKnownTheLogIsAtTheCurrentDrivesRoot) {
  Fixture f;
  ASSERT_EQ(f.platform.files().enter_install_folder(f.dir / "game"), "C:");
  f.services.settings.data_folder.clear();
  f.services.diagnostics.write_log("text", "caption");
  EXPECT_EQ(f.log(), "2000/01/01 12:00:00\r\ncaption\r\ntext\r\n\r\n");
}

TEST(WriteLog, EntriesFromSeveralThreadsStayWhole) {
  Fixture f;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) f.services.diagnostics.write_log("text " + std::to_string(t), "thread");
    });
  for (auto& t : threads) t.join();
  const std::string log = f.log();
  const std::string entry = "2000/01/01 12:00:00\r\nthread\r\ntext ";
  std::size_t count = 0;
  // The clock stands still, so all entries share one stamp and one length and the loop can step
  // from entry to entry. Mixed or torn entries would break the comparison at the next step. Four
  // threads with 50 entries each give 200.
  for (std::size_t at = 0; at < log.size(); ++count) {
    ASSERT_EQ(log.compare(at, entry.size(), entry), 0) << "at byte " << at;
    at += entry.size() + 1 + 4;  // thread digit, CR LF CR LF
  }
  EXPECT_EQ(count, 200u);
}

TEST(ShowWarning, BoxOwnedByTheMainWindowWithCursorShownThenLogged) {
  Fixture f;
  f.services.state.main_window = 7;
  // Hiding counts down, so after three hides a single show would not bring the cursor back; the
  // warning has to raise the count to 0 before its box opens.
  for (int i = 0; i < 3; ++i) f.platform.input().show_cursor(false);
  // Starts as true so that the check below also fails if the box never opened and the callback
  // never ran.
  bool logged_before_box_closed = true;
  f.platform.dialogs().set_on_open([&](const auto&) {
    EXPECT_EQ(f.platform.input().cursor_count(), 0);
    logged_before_box_closed = !f.log().empty();
  });
  f.services.diagnostics.show_warning("text", "caption");
  ASSERT_EQ(f.platform.dialogs().boxes().size(), 1u);
  const auto& box = f.platform.dialogs().boxes()[0];
  EXPECT_EQ(box.owner, 7u);
  EXPECT_EQ(box.text, "text");
  EXPECT_EQ(box.caption, "caption");
  EXPECT_EQ(box.type, platform::MB_OK | platform::MB_ICONWARNING);
  EXPECT_FALSE(logged_before_box_closed);
  EXPECT_EQ(f.log(), "2000/01/01 12:00:00\r\ncaption\r\ntext\r\n\r\n");
}

TEST(ShowWarning, DialogShownOnlyOverFullScreenDirect3D) {
  struct Case {
    int fullscreen, use_direct3d;
    bool shown;
  };
  // The last case shows that a nonzero setting such as -1 counts as Direct3D in use, not just 1.
  const Case kCases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}, {1, -1, true}};
  for (const Case& c : kCases) {
    Fixture f;
    f.services.state.fullscreen = c.fullscreen;
    f.services.settings.use_direct3d = c.use_direct3d;
    bool during = false;
    f.platform.dialogs().set_on_open([&](const auto&) { during = f.services.diagnostics.dialog_shown(); });
    f.services.diagnostics.show_warning("t", "c");
    EXPECT_EQ(during, c.shown) << c.fullscreen << " " << c.use_direct3d;
    // The flag holds only while the box is open and must be cleared once it closes.
    EXPECT_FALSE(f.services.diagnostics.dialog_shown());
  }
}

TEST(ConfirmQuit, AsksWithTheGameNameAndLogsNothing) {
  for (const auto& [answer, expected] : {std::pair{platform::BoxAnswer::Ok, true}, {platform::BoxAnswer::Cancel, false}}) {
    Fixture f(answer);
    // The owner is the window passed in, not the main window from the state, hence a number of its
    // own.
    EXPECT_EQ(f.services.diagnostics.confirm_quit(3), expected);
    ASSERT_EQ(f.platform.dialogs().boxes().size(), 1u);
    const auto& box = f.platform.dialogs().boxes()[0];
    EXPECT_EQ(box.text, "tarnwick\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7");  // tarnwickを終了します
    EXPECT_EQ(box.caption, "tarnwick");
    EXPECT_EQ(box.owner, 3u);
    EXPECT_EQ(box.type, platform::MB_OKCANCEL | platform::MB_ICONQUESTION | platform::MB_SETFOREGROUND);
    EXPECT_EQ(f.log(), "");
  }
}

// A main window whose destruction is recorded the way the window procedure reacts to it.
struct WindowFixture : Fixture {
  std::vector<std::uint32_t> messages;
  WindowFixture() {
    platform::WindowClass wc;
    wc.name = "KobuStageShell";
    // The procedure captures this fixture's address, so the fixture must stay where it was built
    // while the window class is in use.
    wc.procedure = [this](const platform::Message& m) -> std::intptr_t {
      messages.push_back(m.message);
      if (m.message == platform::WM_DESTROY) services.state.quit_flag = 2;
      return platform.windows().default_window_procedure(m);
    };
    platform.windows().register_class(wc);
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    services.state.main_window = platform.windows().create_window(params);
  }
};

TEST(ScriptError, ReportsEndsTheTaskPumpsAndDestroysTheMainWindow) {
  WindowFixture f;
  // Posted, not sent, so it stays in the queue until something pumps messages; script_error has to
  // do that before destroying the window.
  f.platform.windows().post_message({f.services.state.main_window, platform::WM_USER, 0, 0});
  std::int32_t task_state = 0;
  const ScriptSite site{12, 345, "tarnwick", &task_state};
  f.services.diagnostics.script_error(site, "goto", "message");

  EXPECT_EQ(task_state, 1);
  EXPECT_EQ(f.services.diagnostics.error_caption(), "goto in 12(345:tarnwick)");
  ASSERT_EQ(f.platform.dialogs().boxes().size(), 1u);
  EXPECT_EQ(f.platform.dialogs().boxes()[0].caption, "goto in 12(345:tarnwick)");
  EXPECT_EQ(f.platform.dialogs().boxes()[0].type, platform::MB_OK | platform::MB_ICONWARNING);
  EXPECT_EQ(f.log(), "2000/01/01 12:00:00\r\ngoto in 12(345:tarnwick)\r\nmessage\r\n\r\n");
  // The waiting message was pumped before the window went.
  const std::vector<std::uint32_t> tail(f.messages.end() - 3, f.messages.end());
  // Creating the window may send messages too, so only the last three are compared.
  EXPECT_EQ(tail, (std::vector<std::uint32_t>{platform::WM_USER, platform::WM_DESTROY, platform::WM_NCDESTROY}));
  EXPECT_FALSE(f.platform.windows().is_window(f.services.state.main_window));
  // Set by the fixture's procedure on WM_DESTROY, which shows that the destruction really went
  // through the window procedure.
  EXPECT_EQ(f.services.state.quit_flag, 2);
}

// The first error is the one that ended the run; what the caller's neutral results cause
// afterwards, and warnings, do not replace it.
TEST(ScriptError, TheFirstErrorIsKeptForTheExitCode) {
  WindowFixture f;
  std::int32_t task_state = 0;
  EXPECT_FALSE(f.services.diagnostics.script_failure().has_value());
  f.services.diagnostics.script_warning({3, 9, "sub", &task_state}, "ngetint", "warning");
  EXPECT_FALSE(f.services.diagnostics.script_failure().has_value());
  f.services.diagnostics.script_error({-1, 40, "main", &task_state}, "goto", "first");
  f.services.diagnostics.script_error({5, 41, "other", &task_state}, "spset", "second");
  ASSERT_TRUE(f.services.diagnostics.script_failure().has_value());
  const ScriptFailure& failure = *f.services.diagnostics.script_failure();
  EXPECT_EQ(failure.name, "goto");
  EXPECT_EQ(failure.message, "first");
  EXPECT_EQ(failure.line, -1);
  EXPECT_EQ(failure.code_position, 40);
  EXPECT_EQ(failure.script_name, "main");
}

TEST(ScriptWarning, ReportsAndGoesOn) {
  WindowFixture f;
  std::int32_t task_state = 0;
  // The site carries a task state just as in the error case, so the zero below shows that a
  // warning leaves it alone.
  f.services.diagnostics.script_warning({-1, 8, "sub", &task_state}, "ngetint", "warning");
  EXPECT_EQ(task_state, 0);
  EXPECT_TRUE(f.platform.windows().is_window(f.services.state.main_window));
  EXPECT_EQ(f.services.state.quit_flag, 0);
  ASSERT_EQ(f.platform.dialogs().boxes().size(), 1u);
  EXPECT_EQ(f.platform.dialogs().boxes()[0].caption, "ngetint in -1(8:sub)");
  EXPECT_EQ(f.log(), "2000/01/01 12:00:00\r\nngetint in -1(8:sub)\r\nwarning\r\n\r\n");
}

TEST(ClockMs, CounterTimesThousandOverFrequencyMaskedTo31Bits) {
  struct Case {
    std::int64_t counter, frequency;
    std::int32_t ms;
  };
  // The division drops the fraction: 12,345,678 * 1000 / 10,000,000 is 1234.5678, giving 1234. The
  // 200-day case is 17,280,000,000 ms, which the mask reduces to 100,130,816; its product of about
  // 1.7e19 is beyond a signed 64-bit integer.
  const Case kCases[] = {
      {0, 10'000'000, 0},
      {12'345'678, 10'000'000, 1234},
      {(std::int64_t{1} << 31) - 1, 1000, 0x7FFFFFFF},
      {std::int64_t{1} << 31, 1000, 0},          // wraps to 0 after 2^31 ms
      {(std::int64_t{1} << 31) + 5, 1000, 5},
      // A nanosecond counter after 200 days: the product needs more than 64 bits.
      {200LL * 86'400 * 1'000'000'000, 1'000'000'000, static_cast<std::int32_t>((200LL * 86'400'000) & 0x7FFFFFFF)},
  };
  for (const Case& c : kCases) EXPECT_EQ(counter_to_ms(c.counter, c.frequency), c.ms) << c.counter;
}

TEST(ClockMs, FollowsTheVirtualClockAndIsNeverNegative) {
  platform::PlatformOptions o;
  // Starting 10 ms below the largest 31-bit value lets two short sleeps reach the limit and then
  // step over it to 0.
  o.clock_start_ms = 0x7FFFFFFF - 10;
  platform::HeadlessPlatform p(o);
  testing::BaseServices r(p);
  EXPECT_EQ(r.diagnostics.clock_ms(), 0x7FFFFFFF - 10);
  p.clock().sleep(10);
  EXPECT_EQ(r.diagnostics.clock_ms(), 0x7FFFFFFF);
  p.clock().sleep(0);  // a sleep of 0 still moves 1 ms
  EXPECT_EQ(r.diagnostics.clock_ms(), 0);
}

// A debugger's stop holds the clock: time that passes meanwhile never reaches the game,
// and after it the clock goes on from where it stood.
TEST(ClockMs, StandsStillWhileHeldAndLeavesTheHeldTimeOut) {
  platform::PlatformOptions o;
  o.clock_start_ms = 5000;
  platform::HeadlessPlatform p(o);
  testing::BaseServices r(p);
  r.diagnostics.hold_clock();
  p.clock().sleep(700);
  EXPECT_EQ(r.diagnostics.clock_ms(), 5000);
  r.diagnostics.hold_clock();  // a second hold changes nothing
  p.clock().sleep(300);
  r.diagnostics.release_clock();
  EXPECT_EQ(r.diagnostics.clock_ms(), 5000);
  p.clock().sleep(20);
  EXPECT_EQ(r.diagnostics.clock_ms(), 5020);
  r.diagnostics.release_clock();  // not held: nothing to release
  EXPECT_EQ(r.diagnostics.clock_ms(), 5020);
}

// The run's time (--run-for) is over once that much has passed since its start; a
// script reading the clock then is stopped the way a request to quit stops it, and a
// window already going (quit_flag 2) stays so.
TEST(GameTime, AScriptReadingTheClockAfterItsEndIsStopped) {
  platform::PlatformOptions o;
  o.clock_start_ms = 1000;
  platform::HeadlessPlatform p(o);
  testing::BaseServices r(p);
  EXPECT_FALSE(r.diagnostics.run_time_over(0x7FFFFFFF));  // no limit set
  r.diagnostics.limit_run_time(0, 50);  // from the clock's start, in lived time
  EXPECT_FALSE(r.diagnostics.run_time_over(49'999'999));
  EXPECT_TRUE(r.diagnostics.run_time_over(50'000'000));
  p.clock().sleep(49);
  EXPECT_EQ(r.diagnostics.script_clock_ms(), 1049);
  EXPECT_EQ(r.state.quit_flag, 0);
  p.clock().sleep(1);
  EXPECT_EQ(r.diagnostics.script_clock_ms(), 1050);
  EXPECT_EQ(r.state.quit_flag, 1);
  r.state.quit_flag = 2;
  EXPECT_EQ(r.diagnostics.script_clock_ms(), 1050);
  EXPECT_EQ(r.state.quit_flag, 2);
  // The plain clock is only read.
  r.state.quit_flag = 0;
  EXPECT_EQ(r.diagnostics.clock_ms(), 1050);
  EXPECT_EQ(r.state.quit_flag, 0);
}

}  // namespace
}  // namespace kobu::base

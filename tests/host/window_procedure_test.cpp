/*
 * Tests the main window's procedure by giving it messages and looking at what they change in the
 * runtime: title and icon, closing, queued characters, mouse and wheel, system keys, the cursor
 * and the disc player. Each test has its own window on a headless platform, whose message boxes
 * are answered in advance. Sent messages take effect at once and return the procedure's answer,
 * while posted ones, such as the end of a disc track, need the queue to be pumped.
 */
#include "host/window_procedure.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/message_pump.h"
#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::host {
namespace {

using namespace platform;

// The platform comes before the runtime that refers to it. The box answer is fixed at
// construction, since a WM_CLOSE asks while it is being handled.
struct Fixture {
  HeadlessPlatform platform;
  engine::Runtime runtime{platform};
  WindowHandle window = kNoWindow;
  explicit Fixture(BoxAnswer answer = BoxAnswer::Ok) {
    platform.dialogs().set_transcript(nullptr);
    platform.dialogs().set_answer(answer);
    // The procedure captures this, so the fixture must not move while its window exists.
    platform.windows().register_class(
        {"KobuStageShell", [this](const Message& m) { return window_procedure(runtime, m); }, 109});
    WindowParams params;
    params.class_name = "KobuStageShell";
    params.title = "tarnwick";
    window = runtime.state.main_window = platform.windows().create_window(params);
    platform.windows().show_window(window, SW_SHOWNORMAL);
    pump();
  }
  void pump() { base::pump_messages(platform.windows()); }
  std::intptr_t send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0) {
    return platform.windows().send_message({window, message, wparam, lparam});
  }
};

TEST(WindowProcedure, MinimisingShowsPauseAndRestoringTheTitle) {
  Fixture f;
  // The window was created with another title, so the one that comes back on restoring is seen to
  // be taken from window_title.
  f.runtime.state.window_title = sjis("物語");
  auto icon = [&] { return f.platform.windows().find(f.window)->icon; };
  EXPECT_EQ(icon(), 109);  // the class's icon
  f.platform.windows().show_window(f.window, SW_SHOWMINIMIZED);
  EXPECT_EQ(f.platform.windows().title(f.window), "pause");
  EXPECT_EQ(icon(), 134);
  f.platform.windows().show_window(f.window, SW_RESTORE);
  EXPECT_EQ(f.platform.windows().title(f.window), sjis("物語"));
  EXPECT_EQ(icon(), 109);
}

TEST(WindowProcedure, CloseAsksUnlessInterceptedAndDestroysOnOk) {
  Fixture intercepted;
  // While scripts intercept closing, WM_CLOSE only records the request, and the window stays for
  // the script to decide.
  intercepted.runtime.input.close_intercept = 1;
  EXPECT_EQ(intercepted.send(WM_CLOSE), 0);
  EXPECT_EQ(intercepted.runtime.input.close_requested, 1);
  EXPECT_TRUE(intercepted.platform.dialogs().boxes().empty());  // never the quit question
  EXPECT_TRUE(intercepted.platform.windows().is_window(intercepted.window));

  Fixture cancel(BoxAnswer::Cancel);
  cancel.send(WM_CLOSE);
  EXPECT_EQ(cancel.platform.dialogs().boxes().size(), 1u);
  EXPECT_TRUE(cancel.platform.windows().is_window(cancel.window));

  Fixture ok;
  ok.send(WM_CLOSE);
  EXPECT_FALSE(ok.platform.windows().is_window(ok.window));
  // The handle is cleared along with the window, so nothing goes on using a window that is gone.
  EXPECT_EQ(ok.runtime.state.main_window, kNoWindow);
  EXPECT_EQ(ok.runtime.state.quit_flag, 2);
}

TEST(WindowProcedure, CharactersQueueUpTo256) {
  Fixture f;
  f.send(WM_CHAR, 0x141);  // the low byte only
  // An input method's character keeps both bytes, as 0x82A0 is one two-byte character in code page
  // 932.
  f.send(WM_IME_CHAR, 0x82A0);
  EXPECT_EQ(f.runtime.input.char_queue.entries[0], 0x41);
  EXPECT_EQ(f.runtime.input.char_queue.entries[1], 0x82A0);
  // With the two above, 302 characters are sent. The queue stops at 256.
  for (int i = 0; i < 300; ++i) f.send(WM_CHAR, 'x');
  EXPECT_EQ(f.runtime.input.char_queue.count, 256);
}

TEST(WindowProcedure, MouseButtonsWheelAndActivation) {
  Fixture f;
  // Mouse positions are kept relative to the game screen: 15 - 10 and 25 - 20 give (5, 5), and the
  // click at x 11 is stored as 1.
  f.runtime.state.screen_origin = {10, 20};
  f.send(WM_MOUSEMOVE, 0, make_lparam(15, 25));
  EXPECT_EQ((std::pair{f.runtime.input.mouse_x, f.runtime.input.mouse_y}), (std::pair{5, 5}));
  f.platform.input().set_key(VK_LBUTTON, true);
  f.send(WM_LBUTTONDOWN, MK_LBUTTON, make_lparam(11, 22));
  EXPECT_EQ(f.runtime.input.left_clicks.current().kind, 1);
  EXPECT_EQ(f.runtime.input.left_clicks.current().x, 1);
  EXPECT_EQ(f.runtime.input.left_down, 1);
  f.send(WM_MBUTTONDOWN, 0, make_lparam(10, 20));
  EXPECT_EQ(f.runtime.input.middle_clicks.current().kind, 3);
  EXPECT_EQ(f.runtime.input.middle_down, 1);
  f.send(WM_MBUTTONUP);
  EXPECT_EQ(f.runtime.input.middle_down, 0);
  // The wheel's turn is a signed 16-bit value in the high word. Going through uint16_t keeps the
  // sign from spreading into the bits above it. The two turns add up: -240 + 120 = -120.
  f.send(WM_MOUSEWHEEL, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(-240)) << 16);
  f.send(WM_MOUSEWHEEL, std::uintptr_t{120} << 16);
  EXPECT_EQ(f.runtime.input.wheel_total, -120);
  // Losing the activation lets go of the left button without a button-up message, which another
  // window may receive instead.
  f.send(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_EQ(f.runtime.input.left_down, 0);
}

TEST(WindowProcedure, SystemKeysAndHitTest) {
  Fixture f;
  // F10 is answered with 1 on press and release, while the Alt key gets 0.
  EXPECT_EQ(f.send(WM_SYSKEYDOWN, VK_F10), 1);
  EXPECT_EQ(f.send(WM_SYSKEYUP, VK_F10), 1);
  EXPECT_EQ(f.send(WM_SYSKEYDOWN, VK_MENU), 0);
  // Over the client area of the active window the cursor hides when scripts hid it.
  f.runtime.input.cursor_visibility = 0;
  // The hit test is where the cursor's visibility is applied. A show count below zero means
  // hidden.
  EXPECT_EQ(f.send(WM_NCHITTEST), HTCLIENT);
  EXPECT_LT(f.platform.input().cursor_count(), 0);
  // At -1 the next hit test brings the count back to zero or more, so the cursor is seen again.
  f.runtime.input.cursor_visibility = -1;
  f.send(WM_NCHITTEST);
  EXPECT_GE(f.platform.input().cursor_count(), 0);
}

// The end of a disc track that repeats plays it again; WM_DESTROY closes the devices.
TEST(WindowProcedure, AnEndedTrackThatRepeatsPlaysAgainAndDestroyClosesTheDevices) {
  const std::string voice = "/usr/share/sounds/alsa/Front_Center.wav";
  if (!std::filesystem::exists(voice)) GTEST_SKIP() << voice << " is missing: ./dev setup installs it";
  // The process id in the name keeps test runs at the same time out of each other's folders.
  const std::filesystem::path disc = std::filesystem::temp_directory_path() / ("kobu_wp_disc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(disc);
  std::filesystem::copy_file(voice, disc / "track01.wav", std::filesystem::copy_options::overwrite_existing);
  {
    // The fixture lives in its own block, so it is gone before the disc folder is removed.
    Fixture f;
    f.runtime.resources.set_media_root(f.platform.files().engine_path(disc.string()).value() + "\\");
    f.runtime.media.cd_play(1, 1);
    const MciDeviceId device = f.runtime.media.cd_device();
    ASSERT_NE(device, 0u);
    // A notification of a device that is not ours changes nothing; an aborted one stops.
    f.send(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<std::intptr_t>(device + 100));
    EXPECT_EQ(f.runtime.media.cd_device(), device);
    // The track (1.4 s) ends: the notification reaches the procedure, which plays it again.
    for (int ms = 0; ms < 3000; ms += 10) {
      f.platform.clock().advance_ms(10);
      f.pump();
    }
    EXPECT_EQ(f.runtime.media.cd_device(), device);
    EXPECT_EQ(f.send(MM_MCINOTIFY, MCI_NOTIFY_ABORTED, static_cast<std::intptr_t>(device)), 0);
    EXPECT_EQ(f.runtime.media.cd_device(), 0u);
    f.runtime.media.cd_play(1, 1);
    f.send(WM_DESTROY);
    EXPECT_EQ(f.runtime.media.cd_device(), 0u);
    // The second cd_play is expected to have been given the next id, and stopping a closed device
    // fails.
    EXPECT_FALSE(f.platform.mci()->stop(device + 1));  // closed
  }
  std::filesystem::remove_all(disc);
}

}  // namespace
}  // namespace kobu::host

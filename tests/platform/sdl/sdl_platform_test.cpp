// The SDL platform on a real video driver: ctest runs this under Xvfb (X11) and under SDL's
// dummy driver. Only messages a test asks for are compared, since a desktop may add its
// own (paints, focus) around them.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

// A message number of the application's own range.
constexpr std::uint32_t kAppMessage = 0x0401;

using Fields = std::tuple<WindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t>;

// Gives each test a fresh platform with one registered class. The class's procedure records every
// message it gets, so a test acts through windows(), calls pump() where the effect is queued, and
// compares what received() returns.
class SdlPlatformTest : public ::testing::Test {
 protected:
  // Reads scaling_ while making the platform, so a derived fixture must set it before calling
  // this.
  void SetUp() override {
    PlatformOptions options;
    options.app_data_dir = ::testing::TempDir() + "kobu_sdl_app_data";
    options.config_dir = ::testing::TempDir() + "kobu_sdl_config";
    options.window_scaling = scaling_;
    platform_ = make_sdl_platform(options);
    ASSERT_NE(platform_, nullptr) << "no video driver; run through ctest, which provides one";
    WindowClass window_class;
    window_class.name = kClassName;
    // The message is recorded before on_message_ is asked, so messages a test answers itself still
    // show up in received().
    window_class.procedure = [this](const Message& m) -> std::intptr_t {
      received_.push_back(m);
      if (on_message_) {
        // Only nullopt falls through to the default procedure; an answer of 0 is still an answer
        // and ends the handling here.
        if (const auto answer = on_message_(m)) return *answer;
      }
      return windows().default_window_procedure(m);
    };
    ASSERT_TRUE(windows().register_class(window_class));
  }

  WindowSystem& windows() { return platform_->windows(); }

  // The default style lacks WS_VISIBLE, so a window starts hidden. The fixed place (100, 50) is
  // what ClientSizeAndPosition counts its screen points from.
  WindowHandle make_window(int width = 320, int height = 200, std::uint32_t style = 0) {
    WindowParams params;
    params.style = style;
    params.class_name = kClassName;
    params.title = "kobu";
    params.x = 100;
    params.y = 50;
    params.width = width;
    params.height = height;
    return windows().create_window(params);
  }

  // Runs until the queue is empty, so messages that a handler posts during the loop are dispatched
  // in the same call.
  void pump() {
    Message m;
    while (windows().peek_message(m)) windows().dispatch_message(m);
  }

  // What the procedure received of one message number, in order.
  std::vector<Fields> received(std::uint32_t message) const {
    // Copied into tuples because they compare with == as whole values, which lets a test check
    // number, window and both parameters in one expectation.
    std::vector<Fields> out;
    for (const Message& m : received_) {
      if (m.message == message) out.emplace_back(m.window, m.message, m.wparam, m.lparam);
    }
    return out;
  }

  static constexpr const char* kClassName = "KobuTestWindow";
  // Keeps its default unless a derived fixture changes it ahead of SetUp.
  WindowScaling scaling_;
  std::unique_ptr<Platform> platform_;
  std::vector<Message> received_;
  // Lets a test answer a message itself instead of the default procedure.
  std::function<std::optional<std::intptr_t>(const Message&)> on_message_;
};

TEST_F(SdlPlatformTest, WindowLivesThroughTheMessagePump) {
  EXPECT_EQ(platform_->name(), "sdl");
  const WindowHandle window = make_window();
  // Handles count from 1 in each platform, and every test makes its own platform, so the first
  // window's number is known.
  ASSERT_EQ(window, 1u);
  ASSERT_FALSE(received_.empty());
  EXPECT_EQ(received_.front().message, WM_CREATE);
  EXPECT_TRUE(windows().is_window(window));
  EXPECT_EQ(windows().find_window(kClassName), window);

  const std::string title_cp932 = "\x83\x5E\x83\x43\x83\x67\x83\x8B";
  // The engine's side keeps the CP932 bytes and gives them back unchanged, while SDL's window
  // carries the same title as UTF-8.
  windows().set_title(window, title_cp932);
  EXPECT_EQ(windows().title(window), title_cp932);
  EXPECT_EQ(sdl_window_title_utf8(*platform_, window), "タイトル");

  windows().post_message({window, kAppMessage, 5, 6});
  windows().post_message({window, kAppMessage, 7, 8});
  EXPECT_TRUE(received(kAppMessage).empty());  // posted, not sent
  pump();
  EXPECT_EQ(received(kAppMessage), (std::vector<Fields>{{window, kAppMessage, 5, 6},
                                                        {window, kAppMessage, 7, 8}}));

  // Nothing here answers WM_CLOSE, so the default procedure does, by destroying the window. That
  // is where the WM_DESTROY and WM_NCDESTROY expected below come from.
  windows().post_message({window, WM_CLOSE, 0, 0});
  pump();
  EXPECT_EQ(received(WM_CLOSE).size(), 1u);
  EXPECT_EQ(received(WM_DESTROY), (std::vector<Fields>{{window, WM_DESTROY, 0, 0}}));
  EXPECT_EQ(received(WM_NCDESTROY), (std::vector<Fields>{{window, WM_NCDESTROY, 0, 0}}));
  EXPECT_FALSE(windows().is_window(window));
  EXPECT_EQ(windows().find_window(kClassName), kNoWindow);
  EXPECT_EQ(sdl_window_title_utf8(*platform_, window), "");
  // A message for a window that is gone is answered with 0 and does not fail.
  EXPECT_EQ(windows().dispatch_message({window, kAppMessage, 0, 0}), 0);
}

TEST_F(SdlPlatformTest, ClassesAreRegisteredOnceByName) {
  WindowClass again;
  again.name = kClassName;
  EXPECT_FALSE(windows().register_class(again));
  // A class without a name is refused as well, not just a duplicate one.
  EXPECT_FALSE(windows().register_class(WindowClass{}));
  WindowParams params;
  params.class_name = "NoSuchClass";
  EXPECT_EQ(windows().create_window(params), kNoWindow);
}

TEST_F(SdlPlatformTest, MinusOneFromWmCreateRefusesTheWindow) {
  on_message_ = [](const Message& m) -> std::optional<std::intptr_t> {
    if (m.message == WM_CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_EQ(make_window(), kNoWindow);
  // The refused window had taken handle 1, which must not name a live window afterwards.
  EXPECT_FALSE(windows().is_window(1));
  on_message_ = nullptr;
  EXPECT_EQ(make_window(), 2u);  // handles are never reused
}

TEST_F(SdlPlatformTest, DestroyingAgainFromWmDestroyIsIgnored) {
  const WindowHandle window = make_window();
  // Starts as true so that the false expected below proves the inner call really ran and was
  // turned down.
  bool inner_result = true;
  on_message_ = [&](const Message& m) -> std::optional<std::intptr_t> {
    if (m.message == WM_DESTROY) {
      // The window still counts as existing while its WM_DESTROY is handled; it goes away only
      // after that, which is why the inner destroy has to be refused explicitly.
      EXPECT_TRUE(windows().is_window(window));
      inner_result = windows().destroy_window(window);
    }
    return std::nullopt;
  };
  EXPECT_TRUE(windows().destroy_window(window));
  EXPECT_FALSE(inner_result);
  EXPECT_EQ(received(WM_DESTROY).size(), 1u);
  EXPECT_EQ(received(WM_NCDESTROY).size(), 1u);
  EXPECT_FALSE(windows().is_window(window));
  // A second destroy after the first has finished fails too, now because the handle is unknown.
  EXPECT_FALSE(windows().destroy_window(window));
}

TEST_F(SdlPlatformTest, ShowWindowTellsTheNewSizeTypeOnce) {
  const WindowHandle window = make_window(320, 200);
  EXPECT_EQ(windows().show_state(window), ShowState::Hidden);

  // WM_SIZE is checked before any pump, so show_window has to send it directly and not leave it in
  // the queue.
  windows().show_window(window, SW_SHOWMINIMIZED);
  EXPECT_EQ(windows().show_state(window), ShowState::Minimized);
  EXPECT_EQ(received(WM_SIZE), (std::vector<Fields>{{window, WM_SIZE, SIZE_MINIMIZED, 0}}));
  pump();
  windows().show_window(window, SW_MINIMIZE);  // no change, nothing to tell
  pump();
  EXPECT_EQ(received(WM_SIZE).size(), 1u);

  // Restoring carries the client size in lparam, unlike minimizing, which carries 0. The pump
  // before the check lets late events from the desktop arrive, so a duplicate WM_SIZE would be
  // caught.
  windows().show_window(window, SW_RESTORE);
  EXPECT_EQ(windows().show_state(window), ShowState::Normal);
  pump();
  EXPECT_EQ(received(WM_SIZE),
            (std::vector<Fields>{{window, WM_SIZE, SIZE_MINIMIZED, 0},
                                 {window, WM_SIZE, SIZE_RESTORED, make_lparam(320, 200)}}));

  // Hiding changes the show state but is no size type of its own, so the count of WM_SIZE stays at
  // 2.
  windows().show_window(window, SW_HIDE);
  EXPECT_EQ(windows().show_state(window), ShowState::Hidden);
  pump();
  EXPECT_EQ(received(WM_SIZE).size(), 2u);
}

TEST_F(SdlPlatformTest, ClientSizeAndPosition) {
  const WindowHandle window = make_window(320, 200);
  EXPECT_EQ(windows().client_size(window), (Size{320, 200}));
  // The window has no frame, so its client area begins at (100, 50): 130 - 100 = 30 and 70 - 50 =
  // 20.
  EXPECT_EQ(windows().screen_to_client(window, {130, 70}), (Point{30, 20}));
  windows().set_client_size(window, {400, 300});
  pump();
  EXPECT_EQ(windows().client_size(window), (Size{400, 300}));
  EXPECT_EQ(received(WM_SIZE),
            (std::vector<Fields>{{window, WM_SIZE, SIZE_RESTORED, make_lparam(400, 300)}}));
  // An unknown handle gives an empty size.
  EXPECT_EQ(windows().client_size(99), (Size{0, 0}));
}

// A framed window twice the size the game asked for (--scale 2).
class SdlScaledWindowTest : public SdlPlatformTest {
 protected:
  // The factor has to be set first, since the base SetUp hands it to the platform when making it.
  void SetUp() override {
    scaling_ = {2, false};
    SdlPlatformTest::SetUp();
  }
};

TEST_F(SdlScaledWindowTest, TheGameSeesItsOwnSizeAndPointsInItsOwnPixels) {
  const WindowHandle window = make_window(160, 100, WS_CAPTION);
  // Goes to the SDL window itself, because windows() reports sizes already divided by the factor
  // and could not show that the real window is larger.
  SDL_Window* sdl = SDL_GetWindowFromID(sdl_window_id(*platform_, window));
  ASSERT_NE(sdl, nullptr);
  Size shown;
  SDL_GetWindowSize(sdl, &shown.width, &shown.height);
  EXPECT_EQ(shown, (Size{320, 200}));
  EXPECT_EQ(windows().client_size(window), (Size{160, 100}));
  Point at;
  SDL_GetWindowPosition(sdl, &at.x, &at.y);
  // The offset (61, 41) is halved and rounded down to (30, 20), so both window pixels of a pair
  // map to one game pixel.
  EXPECT_EQ(windows().screen_to_client(window, {at.x + 61, at.y + 41}), (Point{30, 20}));
  // Rounding goes towards minus infinity: -1 / 2 cut towards zero would be 0 and place a point
  // left of the window inside it.
  EXPECT_EQ(windows().screen_to_client(window, {at.x - 1, at.y}), (Point{-1, 0}));
  EXPECT_EQ(windows().client_to_screen(window, {30, 20}), (Point{at.x + 60, at.y + 40}));

  // A mouse event in the window's pixels reaches the procedure in the game's.
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  // The event must name its window, as a real one does, so that it can be matched to a handle.
  event.motion.windowID = SDL_GetWindowID(sdl);
  event.motion.x = 319;
  event.motion.y = 199;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  pump();
  ASSERT_FALSE(received(WM_MOUSEMOVE).empty());
  // The last pixel of the window, (319, 199), becomes the last one of the game's picture, (159,
  // 99). The latest message is taken because a desktop may send mouse moves of its own before it.
  EXPECT_EQ(std::get<3>(received(WM_MOUSEMOVE).back()), make_lparam(159, 99));

  // The game's own resize keeps the factor.
  windows().set_client_size(window, {100, 80});
  pump();
  SDL_GetWindowSize(sdl, &shown.width, &shown.height);
  EXPECT_EQ(shown, (Size{200, 160}));
  EXPECT_EQ(windows().client_size(window), (Size{100, 80}));
}

TEST_F(SdlPlatformTest, InvalidateQueuesOnePaintAndUpdateWindowPaintsAtOnce) {
  const WindowHandle window = make_window();
  windows().invalidate(window);
  windows().invalidate(window);
  pump();
  EXPECT_EQ(received(WM_PAINT), (std::vector<Fields>{{window, WM_PAINT, 0, 0}}));
  windows().update_window(window);  // the default procedure validated it
  EXPECT_EQ(received(WM_PAINT).size(), 1u);

  windows().invalidate(window);
  // There is no pump here, so the second paint can only come from update_window itself.
  windows().update_window(window);
  EXPECT_EQ(received(WM_PAINT).size(), 2u);
}

TEST_F(SdlPlatformTest, DefaultProcedureAnswers) {
  const WindowHandle window = make_window();
  // Asked directly, the default procedure bypasses the recording one; only the send_message below
  // adds to the count.
  EXPECT_EQ(windows().default_window_procedure({window, WM_NCHITTEST, 0, 0}), HTCLIENT);
  EXPECT_EQ(windows().default_window_procedure({window, kAppMessage, 1, 2}), 0);
  EXPECT_EQ(windows().send_message({window, WM_NCHITTEST, 0, 0}), HTCLIENT);
  EXPECT_EQ(received(WM_NCHITTEST).size(), 1u);  // sent straight to the procedure
}

TEST_F(SdlPlatformTest, FocusedWindowIsActive) {
  const WindowHandle window = make_window();
  windows().set_focus(window);
  EXPECT_EQ(windows().active_window(), window);
  windows().destroy_window(window);
  EXPECT_EQ(windows().active_window(), kNoWindow);
}

TEST_F(SdlPlatformTest, CursorDisplayCount) {
  Input& input = platform_->input();
  // The count starts at 0, and each call returns it after the change. It is not held at a limit:
  // two hides need two shows to get back to 0.
  EXPECT_EQ(input.show_cursor(false), -1);
  EXPECT_EQ(input.show_cursor(false), -2);
  EXPECT_EQ(input.show_cursor(true), -1);
  EXPECT_EQ(input.show_cursor(true), 0);
  EXPECT_EQ(input.show_cursor(true), 1);
}

TEST_F(SdlPlatformTest, CursorShapesReachSdl) {
  Input& input = platform_->input();
  // Nine pixels for a 3 x 3 picture, with the hot spot on the middle one. The number 105 is the
  // resource that sdl_shown_cursor reports back for it.
  const CursorPicture cross{{105, 3, 3, {0, 0xFF000000, 0, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0, 0xFF000000, 0}}, {1, 1}};
  CursorPicture other = cross;
  other.picture.resource = 108;
  // The dummy driver makes no cursors at all; SDL's default cursor then stands in.
  const bool makes_cursors = std::string(SDL_GetCurrentVideoDriver()) != "dummy";
  // Pictures report their resource number and system cursors a negative one, while 0 means SDL's
  // default cursor.
  auto shown = [&](int made) { return makes_cursors ? made : 0; };
  input.set_cursor_picture(cross);
  EXPECT_EQ(sdl_shown_cursor(*platform_), shown(105));
  input.set_cursor_picture(other);
  EXPECT_EQ(sdl_shown_cursor(*platform_), shown(108));
  input.set_system_cursor(SystemCursor::Wait);
  EXPECT_EQ(sdl_shown_cursor(*platform_), shown(-2));
  input.set_system_cursor(SystemCursor::Arrow);
  EXPECT_EQ(sdl_shown_cursor(*platform_), shown(-1));
  input.set_cursor_picture(cross);  // made once, shown again
  EXPECT_EQ(sdl_shown_cursor(*platform_), shown(105));

  // A picture SDL cannot take (pixels missing, hot spot outside) leaves SDL's default.
  input.set_cursor_picture({{116, 3, 3, {0xFF000000}}, {1, 1}});
  EXPECT_EQ(sdl_shown_cursor(*platform_), 0);
  // Puts a good cursor back first; otherwise the 0 below could be left over from the previous
  // refused picture.
  input.set_cursor_picture(cross);
  // The pixels are complete this time, but x = 3 is one past the last column, 2.
  input.set_cursor_picture({{117, 3, 3, cross.picture.pixels}, {3, 0}});
  EXPECT_EQ(sdl_shown_cursor(*platform_), 0);
}

// No input method runs here, so its events are given to SDL as one would send them: the
// text being composed, then the text handed over, or an empty composition.
TEST_F(SdlPlatformTest, TextEditingTellsOfAComposition) {
  const WindowHandle window = make_window();
  windows().set_focus(window);
  pump();
  ASSERT_EQ(windows().active_window(), window);
  Input& input = platform_->input();
  auto push = [](Uint32 type, const char* utf8) {
    SDL_Event event{};
    event.type = type;
    // The two event types keep their text in different members of the union, so the right one is
    // picked by type.
    char* text = type == SDL_TEXTEDITING ? event.edit.text : event.text.text;
    SDL_strlcpy(text, utf8, SDL_TEXTEDITINGEVENT_TEXT_SIZE);
    // A failed assertion returns from this lambda only; the test itself goes on.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  EXPECT_FALSE(input.ime_composing(window));
  push(SDL_TEXTEDITING, "かん");
  pump();
  EXPECT_TRUE(input.ime_composing(window));
  push(SDL_TEXTINPUT, "漢");
  pump();
  EXPECT_FALSE(input.ime_composing(window));
  // The character arrives as one message with its double-byte CP932 code, 0x8ABF, and not as two
  // single bytes.
  EXPECT_EQ(received(WM_IME_CHAR), (std::vector<Fields>{{window, WM_IME_CHAR, 0x8ABF, 1}}));
  push(SDL_TEXTEDITING, "か");
  pump();
  EXPECT_TRUE(input.ime_composing(window));
  push(SDL_TEXTEDITING, "");  // dropped
  pump();
  EXPECT_FALSE(input.ime_composing(window));
  EXPECT_FALSE(input.ime_composing(kNoWindow));
}

// Closing the status window stops the input method, which drops what it was composing, and
// starts text input again: typed characters still arrive.
TEST_F(SdlPlatformTest, ClosingTheStatusWindowEndsACompositionAndKeepsTyping) {
  const WindowHandle window = make_window();
  windows().set_focus(window);
  pump();
  Input& input = platform_->input();
  SDL_Event event{};
  event.type = SDL_TEXTEDITING;
  SDL_strlcpy(event.edit.text, "かん", SDL_TEXTEDITINGEVENT_TEXT_SIZE);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  pump();
  ASSERT_TRUE(input.ime_composing(window));
  input.close_ime_status_window(window);
  // Checked without pumping, so the composition has to end within the call itself.
  EXPECT_FALSE(input.ime_composing(window));
  EXPECT_EQ(SDL_IsTextInputActive(), SDL_TRUE);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  SDL_strlcpy(typed.text.text, "a", SDL_TEXTINPUTEVENT_TEXT_SIZE);
  ASSERT_EQ(SDL_PushEvent(&typed), 1) << SDL_GetError();
  pump();
  EXPECT_EQ(received(WM_CHAR), (std::vector<Fields>{{window, WM_CHAR, 'a', 1}}));
}

// Text in a face this machine does not have is drawn with another Japanese face, as the
// system draws a font record of a missing face, and the trace says which.
TEST_F(SdlPlatformTest, TextInAFaceThatIsNotInstalledIsStillDrawn) {
  // Without this font there is no known face to compare the substitute with.
  if (!platform_->fonts().font_file_for_face(sjis("IPA明朝")))
    GTEST_SKIP() << "fonts-ipafont-mincho is not installed";
  const std::shared_ptr<const RasterGlyph> missing =
      platform_->glyphs().glyph_outline({-24, 12, sjis("HG明朝E")}, 0x82A0, {});
  const std::shared_ptr<const RasterGlyph> stand_in =
      platform_->glyphs().glyph_outline({-24, 12, sjis("IPA明朝")}, 0x82A0, {});
  ASSERT_NE(missing, nullptr);
  ASSERT_NE(stand_in, nullptr);
  EXPECT_EQ(missing->metrics, stand_in->metrics);
  // Equal bits, and not just equal metrics, show that the missing face was drawn with the very
  // same font.
  EXPECT_EQ(missing->bits, stand_in->bits);
  // Guards against a pass in which both glyphs are empty and therefore equal.
  EXPECT_GT(missing->metrics.black_box_x, 0u);
}

TEST_F(SdlPlatformTest, ClockCountsAndTellsTheLocalTime) {
  Clock& clock = platform_->clock();
  EXPECT_GT(clock.performance_frequency(), 0);
  const std::int64_t c0 = clock.performance_counter();
  const std::uint32_t t0 = clock.multimedia_time();
  clock.sleep(0);
  // Equality is allowed, since two close readings of a coarse clock may be the same.
  EXPECT_GE(clock.performance_counter(), c0);
  EXPECT_GE(clock.multimedia_time(), t0);

  // The minute may turn while reading; the answer must match one side of it.
  const std::time_t before = std::time(nullptr);
  const LocalTime now = clock.local_time();
  const std::time_t after = std::time(nullptr);
  auto matches = [&](std::time_t t) {
    // Broken-down time counts years from 1900 and months from 0, hence the additions. Seconds are
    // left out of the comparison.
    std::tm tm{};
    localtime_r(&t, &tm);
    return now.year == tm.tm_year + 1900 && now.month == tm.tm_mon + 1 &&
           now.day == tm.tm_mday && now.hour == tm.tm_hour && now.minute == tm.tm_min;
  };
  EXPECT_TRUE(matches(before) || matches(after));
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LE(now.millisecond, 999);
}

TEST_F(SdlPlatformTest, MessageBoxWithoutDesktopGoesToStderr) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // An unset variable becomes an empty name, which also skips the test: SDL may then have chosen a
  // real desktop.
  const std::string name = driver != nullptr ? driver : "";
  if (name != "dummy" && name != "offscreen") {
    GTEST_SKIP() << "a desktop would show the box and wait for a click";
  }
  const WindowHandle window = make_window();
  ::testing::internal::CaptureStderr();
  // The preset is "ok": a Yes/No box has no OK, and nobody said yes.
  EXPECT_EQ(platform_->dialogs().message_box(window, sjis("本文です"), sjis("題名"),
                                             MB_YESNO | MB_ICONQUESTION),
            IDNO);
  EXPECT_EQ(platform_->dialogs().message_box(kNoWindow, "text", "caption", MB_OKCANCEL), IDOK);
  // Each box becomes one line with the caption first, converted from CP932 to UTF-8, in the order
  // of the calls.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[題名] 本文です\n[caption] text\n");
}

// Sets an environment variable for one scope (nullptr: unset), putting it back after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The value is copied because the pointer from getenv may stop being valid once the variable
    // is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly after another scope had changed it.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  // Empty means the variable was not set, which differs from being set to an empty string; the
  // destructor needs this to choose between setting and unsetting.
  std::optional<std::string> old_;
};

TEST(MakeSdlPlatform, GivesNothingWithoutADisplay) {
  // Naming the driver keeps SDL from falling back to one that needs no display, and without
  // DISPLAY the X11 driver has no server to connect to.
  const ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  const ScopedEnv display("DISPLAY", nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(make_sdl_platform(PlatformOptions{}), nullptr);
  // Finding the text at position 0 tests for a prefix; what follows it is the reason, whose
  // wording may vary.
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("SDL video is not available: ", 0), 0u);
}

}  // namespace
}  // namespace kobu::platform

#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

TEST(VirtualClock, StandsStillUntilTheMainThreadSleeps) {
  PlatformOptions o;
  o.clock_start_ms = 5000;
  VirtualClock clock(o);
  EXPECT_EQ(clock.multimedia_time(), 5000u);
  EXPECT_EQ(clock.performance_counter(), 5000LL * 10'000);
  EXPECT_EQ(clock.performance_counter(), 5000LL * 10'000);
  clock.sleep(0);  // even a sleep of 0 moves time on
  EXPECT_EQ(clock.multimedia_time(), 5001u);
  clock.sleep(16);
  EXPECT_EQ(clock.multimedia_time(), 5017u);
  EXPECT_EQ(clock.performance_counter(), 5017LL * 10'000);
  // A minute of 16 ms frames.
  for (int frame = 0; frame < 3750; ++frame) clock.sleep(16);
  EXPECT_EQ(clock.multimedia_time(), 5017u + 60'000u);
}

// At rate N the game's time passes N times as fast as the player's: a sleep is the game's
// milliseconds, lived time moves by its share; at rate 0 only lived time (and the input
// clock) moves.
TEST(VirtualClock, TheRateDividesLivedTimeAndZeroStandsTheGamesTime) {
  PlatformOptions o;
  o.clock_start_ms = 0;
  VirtualClock clock(o);
  clock.sleep(100);
  clock.set_rate(4);
  clock.sleep(400);
  clock.set_rate(0);
  clock.sleep(30);
  EXPECT_EQ(clock.multimedia_time(), 500u);
  clock.set_rate(1);
  clock.sleep(10);
  EXPECT_EQ(clock.elapsed_ns(), 510'000'000u);
  EXPECT_EQ(clock.lived_ns(), (100 + 100 + 30 + 10) * 1'000'000u);
  EXPECT_EQ(clock.input_ns(), 540'000'000u);
  EXPECT_EQ(clock.performance_counter(), 510 * VirtualClock::kFrequency / 1000);
}

TEST(VirtualClock, LocalTimeCountsFromTheConfiguredStart) {
  PlatformOptions o;
  o.start_year = 1999, o.start_month = 12, o.start_day = 31, o.start_hour = 23, o.start_minute = 59, o.start_second = 58;
  VirtualClock clock(o);
  clock.sleep(2500);
  const LocalTime t = clock.local_time();
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
            (std::vector<int>{2000, 1, 1, 0, 0, 0, 500}));
}

TEST(VirtualClock, OtherThreadsWakeWhenTheMainThreadMovesTimePast) {
  VirtualClock clock(PlatformOptions{});
  std::atomic<std::uint32_t> asleep_at{0}, woke_at{0};
  std::thread worker([&] {
    asleep_at = clock.multimedia_time();
    clock.sleep(100'000);  // 100 s of virtual time: only the main thread's sleeps get there
    woke_at = clock.multimedia_time();
  });
  while (woke_at == 0) {
    clock.sleep(1000);
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_GE(woke_at - asleep_at, 100'000u);
}

// A loop that reads the clock without waiting sees time pass: a millisecond at every
// thousandth reading since time last moved, whichever of the clock's readings it takes.
TEST(VirtualClock, ReadingsWithoutAWaitMoveTimeAMillisecondAtATime) {
  PlatformOptions o;
  o.clock_start_ms = 5000;
  VirtualClock clock(o);
  static_assert(VirtualClock::kReadsPerMillisecond == 1000);
  for (int i = 0; i < 998; ++i) ASSERT_EQ(clock.performance_counter(), 5000LL * 10'000) << i;
  EXPECT_EQ(clock.multimedia_time(), 5000u);    // the 999th
  EXPECT_EQ(clock.local_time().millisecond, 1);  // the 1000th moves first
  EXPECT_EQ(clock.elapsed_ns(), 1'000'000u);     // not a reading
  for (int i = 0; i < 999; ++i) clock.time_stamp_counter();
  EXPECT_EQ(clock.performance_counter(), 5002LL * 10'000);

  // A wait starts the count again: readings between waits never add to them.
  for (int i = 0; i < 999; ++i) clock.multimedia_time();
  clock.sleep(16);
  for (int i = 0; i < 999; ++i) clock.multimedia_time();
  clock.advance_ms(4);
  for (int i = 0; i < 999; ++i) clock.multimedia_time();
  EXPECT_EQ(clock.elapsed_ns(), 22'000'000u);

  // A busy wait of a second ends at the millionth reading after the first.
  const std::uint32_t start = clock.multimedia_time();
  std::uint64_t after = 0;
  do ++after;
  while (clock.multimedia_time() - start < 1000);
  EXPECT_EQ(after, 1'000'000u);
}

// Only the main thread's readings count: the others' come at no fixed moment, and the
// run must be the same every time.
TEST(VirtualClock, OtherThreadsReadingsMoveNoTime) {
  VirtualClock clock(PlatformOptions{});
  std::thread reader([&] {
    for (int i = 0; i < 5000; ++i) clock.performance_counter();
  });
  reader.join();
  for (int i = 0; i < 999; ++i) clock.performance_counter();
  EXPECT_EQ(clock.elapsed_ns(), 0u);
}

TEST(HeadlessDialogs, TranscriptInUtf8AndPresetAnswers) {
  std::FILE* transcript = std::tmpfile();
  ASSERT_NE(transcript, nullptr);
  HeadlessDialogs dialogs(BoxAnswer::Cancel, transcript);
  EXPECT_EQ(dialogs.message_box(kNoWindow, sjis("前回正常終了しませんでした\n二行目"), sjis("起動時の情報"), MB_OK), IDOK);
  EXPECT_EQ(dialogs.message_box(4, "Quit?", "tarnwick", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  std::rewind(transcript);
  char buffer[256] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, transcript);
  std::fclose(transcript);
  EXPECT_EQ(std::string(buffer, n), "[起動時の情報] 前回正常終了しませんでした\n二行目\n[tarnwick] Quit?\n");
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_EQ(dialogs.boxes()[1].owner, 4u);

  struct Case {
    BoxAnswer answer;
    std::uint32_t type;
    int button;
  };
  const Case kCases[] = {
      {BoxAnswer::Ok, MB_OK, IDOK},           {BoxAnswer::No, MB_OK, IDOK},
      {BoxAnswer::Ok, MB_OKCANCEL, IDOK},     {BoxAnswer::Yes, MB_OKCANCEL, IDOK},
      {BoxAnswer::Cancel, MB_OKCANCEL, IDCANCEL}, {BoxAnswer::No, MB_OKCANCEL, IDCANCEL},
      {BoxAnswer::Yes, MB_YESNO, IDYES},      {BoxAnswer::Ok, MB_YESNO, IDYES},
      {BoxAnswer::No, MB_YESNO, IDNO},        {BoxAnswer::Cancel, MB_YESNO | MB_ICONQUESTION, IDNO},
      {BoxAnswer::No, MB_YESNOCANCEL, IDNO},  {BoxAnswer::Cancel, MB_YESNOCANCEL, IDCANCEL},
  };
  for (const Case& c : kCases) EXPECT_EQ(preset_button(c.answer, c.type), c.button) << c.type;
}

// A window whose procedure records every message and hands it to the default procedure.
struct RecordingWindow {
  HeadlessPlatform platform;
  std::vector<Message> seen;
  WindowHandle window = kNoWindow;
  RecordingWindow() {
    WindowClass wc;
    wc.name = "KobuStageShell";
    wc.procedure = [this](const Message& m) {
      seen.push_back(m);
      return platform.windows().default_window_procedure(m);
    };
    platform.windows().register_class(wc);
    WindowParams params;
    params.class_name = "KobuStageShell";
    params.title = sjis("タイトル");
    params.width = 640, params.height = 480;
    window = platform.windows().create_window(params);
  }
  std::vector<std::uint32_t> pump() {
    std::vector<std::uint32_t> numbers;
    const std::size_t before = seen.size();
    Message m;
    while (platform.windows().peek_message(m)) {
      platform.windows().translate_message(m);
      platform.windows().dispatch_message(m);
    }
    for (std::size_t i = before; i < seen.size(); ++i) numbers.push_back(seen[i].message);
    return numbers;
  }
};

TEST(HeadlessWindows, LifeOfTheMainWindow) {
  RecordingWindow w;
  ASSERT_NE(w.window, kNoWindow);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_EQ(w.seen[0].message, WM_CREATE);
  EXPECT_FALSE(w.platform.windows().register_class({"KobuStageShell", nullptr, 0}));
  EXPECT_EQ(w.platform.windows().find_window("KobuStageShell"), w.window);
  EXPECT_EQ(w.platform.windows().title(w.window), sjis("タイトル"));

  w.platform.windows().show_window(w.window, SW_SHOWNORMAL);
  EXPECT_EQ(w.platform.windows().active_window(), w.window);
  EXPECT_EQ(w.seen[1].message, WM_SIZE);
  EXPECT_EQ(w.seen[1].wparam, SIZE_RESTORED);
  EXPECT_EQ(w.seen[1].lparam, make_lparam(640, 480));
  EXPECT_EQ(w.pump(), std::vector<std::uint32_t>{WM_PAINT});

  w.platform.windows().show_window(w.window, SW_SHOWMINIMIZED);
  EXPECT_EQ(w.seen.back().wparam, SIZE_MINIMIZED);
  EXPECT_EQ(w.platform.windows().show_state(w.window), ShowState::Minimized);

  w.platform.windows().post_message({w.window, WM_CLOSE, 0, 0});
  EXPECT_EQ(w.pump(), (std::vector<std::uint32_t>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(w.platform.windows().is_window(w.window));
  EXPECT_EQ(w.platform.windows().active_window(), kNoWindow);
  EXPECT_EQ(w.platform.windows().dispatch_message({w.window, WM_USER, 0, 0}), 0);
}

TEST(HeadlessInput, KeysCharactersAndMouseReachTheActiveWindow) {
  RecordingWindow w;
  w.platform.windows().show_window(w.window, SW_SHOWNORMAL);
  w.pump();
  w.platform.key_event(VK_LSHIFT, true);
  w.platform.key_event(VK_SCROLL, true);
  w.platform.key_event(VK_SCROLL, false);
  w.platform.type_text(sjis("aア"));
  w.platform.mouse_move({10, -3});
  w.platform.mouse_button(VK_LBUTTON, true);
  w.platform.wheel(-120);
  w.platform.key_event(VK_RETURN, true);
  EXPECT_EQ(w.pump(), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_IME_CHAR,
                                                  WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEWHEEL, WM_KEYDOWN,
                                                  WM_CHAR}));
  EXPECT_EQ(w.seen.back().wparam, 0x0Du);  // Enter types a carriage return
  w.seen.resize(w.seen.size() - 2);
  const std::size_t n = w.seen.size();
  EXPECT_EQ(w.seen[n - 5].wparam, 'a');
  EXPECT_EQ(w.seen[n - 4].wparam, 0x8341u);
  EXPECT_EQ(x_of_lparam(w.seen[n - 3].lparam), 10);
  EXPECT_EQ(y_of_lparam(w.seen[n - 3].lparam), -3);
  EXPECT_EQ(w.seen[n - 2].wparam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(static_cast<std::int16_t>(high_word(w.seen[n - 1].wparam)), -120);

  Input& input = w.platform.input();
  EXPECT_EQ(input.key_state(VK_SHIFT) & 0x8000, 0x8000);  // either side holds the generic key
  EXPECT_EQ(input.key_state(VK_SCROLL), 1);              // released, toggled on
  EXPECT_EQ(input.keyboard_state()[VK_LBUTTON], kKeyDownBit);
  input.send_key_up(VK_LSHIFT);
  EXPECT_EQ(input.key_state(VK_SHIFT), 0);
  EXPECT_EQ(input.show_cursor(false), -1);
  EXPECT_EQ(input.show_cursor(true), 0);
}

// The screenshot key is the program's: a press asks the window for a screenshot, once,
// and neither it nor its release is a key the game could see.
TEST(HeadlessInput, TheScreenshotKeyNeverReachesTheGame) {
  RecordingWindow w;
  w.platform.windows().show_window(w.window, SW_SHOWNORMAL);
  w.pump();
  w.platform.key_event(kScreenshotKey, true);
  w.platform.key_event(kScreenshotKey, false);
  w.platform.key_event(VK_F1 + 10, true);
  EXPECT_EQ(w.pump(), (std::vector<std::uint32_t>{WM_APP_SCREENSHOT, WM_KEYDOWN}));
  EXPECT_EQ(w.platform.input().key_state(VK_F12), 0);
  EXPECT_EQ(w.platform.input().keyboard_state()[VK_F12], 0);
  // Without the focus there is no screenshot, as there are no keys.
  w.platform.windows().deactivate();
  w.pump();
  w.platform.key_event(kScreenshotKey, true);
  EXPECT_EQ(w.pump(), std::vector<std::uint32_t>{});
}

// While the program keeps all input (an overlay has it), keys come as kept keys, the
// wheel as the kept wheel, and the game gets neither typed text nor presses; a key and a
// button held before still come up in its key states.
TEST(HeadlessPlatform, WhileAllInputIsKeptTheGameGetsNoneOfIt) {
  RecordingWindow w;
  w.platform.windows().show_window(w.window, SW_SHOWNORMAL);
  w.pump();
  w.platform.key_event(VK_SHIFT, true);
  w.platform.mouse_button(VK_RBUTTON, true);
  w.pump();
  w.platform.windows().set_input_kept(true);
  w.platform.key_event(VK_RETURN, true);
  w.platform.type_text("a");
  w.platform.mouse_move({30, 40});
  w.platform.mouse_button(VK_LBUTTON, true);
  w.platform.mouse_button(VK_LBUTTON, false);
  w.platform.mouse_button(VK_RBUTTON, false);
  w.platform.wheel(240);
  w.platform.key_event(VK_SHIFT, false);
  // A left press is the overlay's, at its point of the client area.
  EXPECT_EQ(w.pump(), (std::vector<std::uint32_t>{WM_APP_KEPT_KEY, WM_MOUSEMOVE, WM_APP_KEPT_CLICK, WM_APP_KEPT_WHEEL,
                                                  WM_APP_KEPT_KEY}));
  EXPECT_EQ(w.seen[w.seen.size() - 3].lparam, make_lparam(30, 40));
  EXPECT_EQ(w.seen[w.seen.size() - 5].wparam, static_cast<std::uintptr_t>(VK_RETURN));
  EXPECT_EQ(w.seen[w.seen.size() - 5].lparam, 1);
  EXPECT_EQ(static_cast<std::int16_t>(high_word(w.seen[w.seen.size() - 2].wparam)), 240);
  EXPECT_EQ(w.seen.back().lparam, 0);
  Input& input = w.platform.input();
  EXPECT_EQ(input.key_state(VK_RETURN), 0);
  EXPECT_EQ(input.key_state(VK_LBUTTON), 0);
  EXPECT_EQ(input.key_state(VK_RBUTTON), 0);
  EXPECT_EQ(input.key_state(VK_SHIFT), 0);
  // Given back, input reaches the game again.
  w.platform.windows().set_input_kept(false);
  w.platform.wheel(120);
  EXPECT_EQ(w.pump(), std::vector<std::uint32_t>{WM_MOUSEWHEEL});
}

TEST(HeadlessPlatform, ScreenshotOfTheWindowPictureOutlivesTheWindow) {
  kobu::testing::TempDir dir;
  RecordingWindow w;
  auto* record = w.platform.windows().find(w.window);
  ASSERT_NE(record, nullptr);
  record->picture[0] = 0xFF102030;
  w.platform.windows().destroy_window(w.window);
  ASSERT_TRUE(w.platform.write_screenshot(dir / "shot.png"));
  const std::string png = kobu::testing::read_file(dir / "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // IHDR width and height, big-endian.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
}

// The headless faces follow the desktop's rule: a face that is not listed is drawn with
// the face that stands in for it, told once in the trace; the standard names their
// stand-ins answer to are no news.
TEST(HeadlessFonts, AFaceThatIsNotListedIsDrawnWithItsStandInAndTold) {
  HeadlessPlatform platform;
  const auto glyph = [&](const char* face) {
    return platform.glyphs().glyph_outline({-24, 12, sjis(face)}, 0x82A0, {});
  };
  EXPECT_NE(glyph("ＭＳ 明朝"), nullptr);
  EXPECT_NE(glyph("MS Gothic"), nullptr);
  EXPECT_EQ(platform.trace().lines(), std::vector<std::string>{});
  EXPECT_NE(glyph("@HG明朝E"), nullptr);
  EXPECT_NE(glyph("HG明朝E"), nullptr);
  EXPECT_NE(glyph("ＭＳ Ｐゴシック"), nullptr);  // the standard name answers through its stand-in
  EXPECT_NE(glyph("HGPゴシックE"), nullptr);
  EXPECT_EQ(platform.trace().lines(),
            (std::vector<std::string>{"[fonts] the font face HG明朝E is not installed: IPA明朝 draws its text",
                                      "[fonts] the font face HGPゴシックE is not installed: IPAゴシック draws its text"}));
  // With no face listed there is nothing to draw with.
  HeadlessPlatform bare;
  bare.fonts().set_faces({});
  EXPECT_EQ(bare.glyphs().glyph_outline({-24, 12, sjis("ＭＳ 明朝")}, 0x82A0, {}), nullptr);
}

// Start-up benches stop at the game's first picture shown: transfers and back surfaces'
// blits are counted with the moment of the latest; painting the window black is not.
TEST(HeadlessPlatform, PresentationsAreCountedWithTheLatestMomentAndBlackFillsAreNot) {
  RecordingWindow w;
  WindowSystem& windows = w.platform.windows();
  Display& display = w.platform.display();
  display.fill_black(w.window, {0, 0, 640, 480});
  EXPECT_EQ(windows.presentations().count, 0u);
  EXPECT_EQ(windows.presentations().last_ns, 0);
  const std::vector<std::uint32_t> pixels(4, 0xFF336699u);
  const PictureView picture{pixels.data(), 2, 2, 2};
  display.transfer(w.window, picture, {0, 0, 2, 2}, {0, 0, 2, 2});
  const Presentations first = windows.presentations();
  EXPECT_EQ(first.count, 1u);
  EXPECT_GT(first.last_ns, 0);
  display.transfer(w.window, picture, {0, 0, 2, 2}, {0, 0, 2, 2});
  EXPECT_EQ(windows.presentations().count, 2u);
  EXPECT_GE(windows.presentations().last_ns, first.last_ns);
}

TEST(HeadlessPlatform, ABackSurfaceBlitIsAPresentation) {
  RecordingWindow w;
  DrawResult result = kDrawFailed;
  std::unique_ptr<DirectDraw> draw = w.platform.display().create_direct_draw(result);
  ASSERT_EQ(result, kDrawOk);
  std::unique_ptr<PrimarySurface> primary;
  std::unique_ptr<BackSurface> back;
  ASSERT_EQ(draw->create_primary_surface(primary), kDrawOk);
  ASSERT_EQ(draw->create_back_surface(2, 2, back), kDrawOk);
  ASSERT_EQ(primary->fill_window_black(w.window), kDrawOk);
  EXPECT_EQ(w.platform.windows().presentations().count, 0u);
  ASSERT_EQ(primary->blit(*back, {0, 0, 2, 2}, {0, 0, 2, 2}, w.window), kDrawOk);
  EXPECT_EQ(w.platform.windows().presentations().count, 1u);
}

// What the process has mapped: its program and every library loaded so far.
std::string mapped_files() {
  std::ifstream maps("/proc/self/maps");
  return std::string((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
}

// FFmpeg's decoding libraries load with the first movie player, not with the program: a
// game that plays no movie never waits for them.
TEST(HeadlessPlatform, TheMovieLibrariesLoadWithTheFirstPlayer) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web build has no loadable modules: its libraries are linked in";
#endif
  HeadlessPlatform platform;
  EXPECT_EQ(mapped_files().find("libavformat"), std::string::npos);
  EXPECT_EQ(mapped_files().find("libavcodec"), std::string::npos);
  const std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
  ASSERT_NE(player, nullptr) << (platform.trace().lines().empty() ? "" : platform.trace().lines().back());
  EXPECT_NE(mapped_files().find("kobu-movie.so"), std::string::npos);
  EXPECT_NE(mapped_files().find("libavformat"), std::string::npos);
  int width = -1, height = -1;
  EXPECT_EQ(player->native_video_size(width, height), kMovieNoVideo);  // nothing rendered yet
}

}  // namespace
// FluidSynth loads with the first sequencer, not with the program: a game without MIDI
// music never waits for it.
TEST(HeadlessPlatform, TheSynthesizerLoadsWithTheFirstSequencer) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web build has no loadable modules: its libraries are linked in";
#endif
  const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (!std::ifstream(font)) GTEST_SKIP() << "./dev setup installs the soundfont";
  kobu::testing::TempDir dir;
  // One track: a note held for a quarter note, then the track's end.
  const unsigned char midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
  dir.write("tune.mid", std::string(reinterpret_cast<const char*>(midi), sizeof midi));
  PlatformOptions options;
  options.soundfont_path = font;
  HeadlessPlatform platform(options);
  EXPECT_EQ(mapped_files().find("libfluidsynth"), std::string::npos);
  MciDeviceId id = kNoMciDevice;
  ASSERT_TRUE(platform.mci()->open_sequencer(platform.files().engine_path(dir / "tune.mid").value(), id));
  EXPECT_NE(mapped_files().find("kobu-midi.so"), std::string::npos);
  EXPECT_NE(mapped_files().find("libfluidsynth"), std::string::npos);
  EXPECT_TRUE(platform.mci()->close(id));
}

}  // namespace kobu::platform

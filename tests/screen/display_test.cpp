/*
 * Drives the display through a headless platform, from the choice of back end at start-up to
 * window placement, full screen, resizing and the transfer of the picture to the window. A fixture
 * is built for a back end, optionally with a callback that prepares the platform; a test then
 * makes a screen, shows a pattern and presents a region. Results are read from the recorded
 * message boxes, the window's record and pixels, and the runtime state that the display shares
 * with the mouse mapping. The placement and conversion functions are also called directly, with
 * numbers that can be followed by hand.
 */
#include "screen/display.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/text/text_encoding.h"
#include "screen/display_transfer.h"
#include "screen/window_placement.h"
#include "tests/screen/display_testing.h"

namespace kobu::screen {
namespace {

using platform::sjis;
using testing::Backend;
using testing::DisplayFixture;
using testing::pattern;

struct Box {
  std::string caption, text;  // UTF-8 here, CP932 in the box
};

// Compares the boxes shown since the fixture was built, in order, so an extra or missing box
// fails. The size check comes first because the loop indexes both lists; its ASSERT leaves this
// helper, not the calling test.
void expect_boxes(DisplayFixture& f, const std::vector<Box>& expected) {
  ASSERT_EQ(f.boxes().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(f.boxes()[i].caption, sjis(expected[i].caption)) << i;
    EXPECT_EQ(f.boxes()[i].text, sjis(expected[i].text)) << i;
  }
}

// --- The back end at start-up -------------------------------------------------------

TEST(DisplayStartUp, FallsBackWhenTheFirstChoicesAreMissing) {
  struct Case {
    const char* name;
    Backend backend;
    // 904 is accepted for Direct3D and 902 is not: that case warns and falls back to DirectDraw.
    std::uint32_t revision;  // of DirectX 4.9
    // What the headless DirectDraw answers when it is created and when the cooperative level is
    // set. A failure of either leads to GDI, with a different warning number and the result code
    // in the text.
    platform::DrawResult create, cooperative;
    std::vector<Box> warnings;
    DisplayKind kind;
  };
  const Case cases[] = {
      {"Direct3D", Backend::Direct3D, 904, platform::kDrawOk, platform::kDrawOk, {}, DisplayKind::Direct3D9},
      {"9.0b",
       Backend::Direct3D,
       902,
       platform::kDrawOk,
       platform::kDrawOk,
       {{"初期化中の警告(0)", "DirectX9.0cはインストールされていません\nDirectDrawを使用します"}},
       DisplayKind::DirectDraw},
      {"no DirectDraw",
       Backend::DirectDraw,
       904,
       platform::kDrawFailed,
       platform::kDrawOk,
       {{"初期化中の警告(1)", "DirectDrawがインストールされていません(80004005)\n全画面モードは使えません"}},
       DisplayKind::Gdi},
      {"no cooperation",
       Backend::DirectDraw,
       904,
       platform::kDrawOk,
       platform::kDrawNotImplemented,
       {{"初期化中の警告(2)", "DirectDrawの初期化で失敗しました(80004001)\n全画面モードは使えません"}},
       DisplayKind::Gdi},
      {"GDI", Backend::Gdi, 904, platform::kDrawOk, platform::kDrawOk, {}, DisplayKind::Gdi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback has to set these values during construction: the warnings are already there
    // before any screen is made, so changing them afterwards would be too late.
    DisplayFixture f(c.backend, [&](DisplayFixture& f) {
      f.runtime.settings.directx_revision = c.revision;
      f.platform.display().direct_draw_config().create_result = c.create;
      f.platform.display().direct_draw_config().cooperative_result = c.cooperative;
    });
    expect_boxes(f, c.warnings);
    EXPECT_EQ(f.display.kind(), c.kind);
    // Making the screen must not change the choice made at start-up, nor does it need a box of its
    // own.
    f.make_screen(64, 32);
    EXPECT_EQ(f.display.kind(), c.kind);  // and so `screen` reports it
  }
}

// A back end that was chosen but cannot make its device does not fall back. Two boxes appear,
// transfers are marked as failed and the quit flag is raised, while the calls that follow must
// still cope with a null device.
TEST(DisplayStartUp, ADeviceThatCannotBeMadeIsReportedInAPlainBox) {
  DisplayFixture f(Backend::Direct3D, [](DisplayFixture& f) { f.platform.gpu()->set_creation_fails(true); });
  f.make_screen(64, 32);
  // The first window mode makes the device; without one the program says it ends.
  ASSERT_EQ(f.boxes().size(), 2u);
  EXPECT_EQ(f.boxes()[0].caption, "init_window");
  EXPECT_EQ(f.boxes()[0].text, sjis("Direct3D初期化に失敗しました(コード:80004005)"));
  // The type is compared here because this box is expected to be a plain one with nothing but an
  // OK button.
  EXPECT_EQ(f.boxes()[0].type, platform::MB_OK);
  EXPECT_EQ(f.boxes()[1].caption, sjis("エラー終了"));
  EXPECT_EQ(f.boxes()[1].text,
            sjis("Direct3Dのエラーで終了します\nお手数ですが次回起動時に\n表示にDirect3Dを使う設定を変更してください"));
  EXPECT_EQ(f.display.device(), nullptr);
  EXPECT_TRUE(f.display.state().transfer_failed);
  EXPECT_EQ(f.runtime.state.quit_flag, 1);
  // Presenting without a device must return quietly; the window keeps its black pixels.
  f.present_region(0, 0, 63, 31);  // nothing to present with
  EXPECT_EQ(f.window_pixel(1, 1), 0xFF000000u);
}

// --- Window placement --------------------------------------------------------------

TEST(WindowPlacement, TheWindowIsTheScreenWithItsFrameCentredInTheMaximisedArea) {
  // The frame adds 2 + 1 on each side and 19 more at the top: 640 + 6 = 646 and 480 + 6 + 19 =
  // 505. Centred in 1920 × 1040 that gives (1920 - 646) / 2 = 637 and 535 / 2 = 267, rounded down.
  const platform::FrameMetrics m{2, 2, 1, 1, 19};
  EXPECT_EQ(windowed_rect(640, 480, m, {1920, 1040}), (platform::PixelRect{637, 267, 646, 505}));
  // With its frame this window is larger than the area, 1926 × 1105. Centring would give negative
  // positions, so they stop at 0 and the title bar stays reachable.
  EXPECT_EQ(windowed_rect(1920, 1080, m, {1920, 1040}), (platform::PixelRect{0, 0, 1926, 1105}));
  // The way back from the outer rectangle to the client area: 637 + 3 = 640 across and 267 + 3 +
  // 19 = 289 down.
  EXPECT_EQ(client_rect_of({637, 267, 646, 505}, m), (platform::PixelRect{640, 289, 640, 480}));
}

TEST(WindowPlacement, TheHeadlessWindowFollowsTheScreen) {
  DisplayFixture f(Backend::Gdi);
  // Before any screen: the start-up size of 210 × 49.
  EXPECT_EQ(f.window_record().size, (platform::Size{210, 49}));
  f.make_screen(640, 480);
  EXPECT_EQ(f.window_record().size, (platform::Size{640, 480}));
  // The recorded position is that of the client area, the same 640, 289 as worked out in the test
  // above, and not the corner of the outer frame.
  EXPECT_EQ(f.window_record().position, (platform::Point{640, 289}));
  EXPECT_EQ(f.runtime.state.screen_origin, (platform::Point{0, 0}));
}

// The smaller whole quotient decides: 1920 / 640 is 3 but 1080 / 480 is 2, so 640 × 480 is doubled
// and leaves margins of (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. When the screen is
// larger than the mode, the scale is held at 1 and the origin at 0.
TEST(WindowPlacement, FullScreenPlacementCentresAndMagnifies) {
  struct Case {
    std::int32_t mode_w, mode_h, screen_w, screen_h;
    FullscreenPlacement expected;
  };
  const Case cases[] = {
      {640, 480, 640, 480, {0, 0, 1}},        {1920, 1080, 640, 480, {320, 60, 2}},
      {1920, 1080, 160, 120, {240, 0, 9}},    {1024, 768, 800, 600, {112, 84, 1}},
      {640, 480, 800, 600, {0, 0, 1}},  // never outside the mode
  };
  for (const Case& c : cases)
    EXPECT_EQ(fullscreen_placement(c.mode_w, c.mode_h, c.screen_w, c.screen_h), c.expected)
        << c.mode_w << "x" << c.mode_h << " " << c.screen_w << "x" << c.screen_h;
}

TEST(WindowPlacement, ModesOfTheScreensSizePreferTheAskedDepth) {
  using platform::DisplayMode;
  const std::vector<DisplayMode> modes{{800, 600, 16}, {640, 480, 16}, {800, 600, 32}, {800, 600, 24}};
  // The 16-bit entry of the same size comes first in the list, so this shows that an exact depth
  // is preferred to the earlier match.
  EXPECT_EQ(matching_mode(modes, 800, 600, 32), (DisplayMode{800, 600, 32}));
  EXPECT_EQ(matching_mode(modes, 800, 600, 8), (DisplayMode{800, 600, 16}));  // the first of the size
  EXPECT_EQ(matching_mode(modes, 1024, 768, 32), std::nullopt);
  const std::vector<platform::GpuDisplayMode> adapter{{800, 600, 60}, {640, 480, 60}, {800, 600, 75}};
  // Of the two 800 × 600 entries the one with 75 is taken, although the one with 60 comes first.
  EXPECT_EQ(matching_adapter_mode(adapter, 800, 600), (platform::GpuDisplayMode{800, 600, 75}));
}

// --- Full screen ---------------------------------------------------------------------

// An 800 × 600 screen with no 800 × 600 mode: the desktop's mode serves when the screen fits
// in it, and the back end's warning comes only when it does not.
TEST(DisplayFullScreen, WithoutAModeOfTheScreensSizeTheDesktopServes) {
  struct Case {
    const char* name;
    Backend backend;
    platform::DisplayMode desktop;
    bool enters;
    std::vector<Box> warnings;
    platform::Point origin;
    std::int32_t scale;
  };
  // On the wide desktop the 800 × 600 screen fits once, as 1080 / 600 is below 2, with margins of
  // 560 and 240. The small desktop cannot hold it.
  const platform::DisplayMode wide{1920, 1080, 32}, small{640, 480, 32};
  const Case cases[] = {
      {"Direct3D", Backend::Direct3D, wide, true, {}, {560, 240}, 1},
      {"DirectDraw", Backend::DirectDraw, wide, true, {}, {560, 240}, 1},
      {"GDI", Backend::Gdi, wide, true, {}, {560, 240}, 1},
      {"Direct3D, small",
       Backend::Direct3D,
       small,
       false,
       {{"画面切り替え時のエラー(Direct3D)", "Direct3Dの画面切り替えに失敗しました(800x600,32bpp)"}},
       {0, 0},
       1},
      {"DirectDraw, small",
       Backend::DirectDraw,
       small,
       false,
       {{"画面切り替え時のエラー(4)", "DirectDrawの画面切り替えに失敗しました(800x600,32bpp)"}},
       {0, 0},
       1},
      {"GDI, small",
       Backend::Gdi,
       small,
       false,
       {{"画面切り替え時のエラー(3)", "ビデオカードに一致する画面モードがありませんので\n画面切り替えは行いません"}},
       {0, 0},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DisplayFixture f(c.backend, [&](DisplayFixture& f) {
      f.platform.display().set_desktop_mode(c.desktop);
      // The 1024 × 768 mode could hold the screen but is passed over: the small cases still fail
      // with it in the list. Just a mode of the screen's own size or the desktop's is used.
      f.platform.display().set_display_modes({{640, 480, 32}, {1024, 768, 32}, c.desktop});
    });
    f.make_screen(800, 600);
    // Kept for the comparison at the end, which holds for both outcomes: after a return from full
    // screen and after an attempt that failed.
    const platform::WindowStyles windowed = f.platform.display().window_styles(f.window);
    // The call returns 0 on success and 1 on failure, while fullscreen() reports the state, so the
    // two expected values are opposite.
    EXPECT_EQ(f.display.set_fullscreen(1), c.enters ? 0 : 1);
    EXPECT_EQ(f.display.fullscreen(), c.enters ? 1 : 0);
    // The switching mark has to be cleared on the failing path too, not just after a successful
    // change.
    EXPECT_FALSE(f.display.switching());
    expect_boxes(f, c.warnings);
    EXPECT_EQ(f.runtime.state.screen_origin, c.origin);
    EXPECT_EQ(f.runtime.state.screen_scale, c.scale);
    if (c.enters) {
      EXPECT_EQ(f.platform.display().window_styles(f.window), (platform::WindowStyles{0x91000000u, 8u}));
      EXPECT_EQ(f.window_record().size, (platform::Size{1920, 1080}));
      // Back in a window, the styles of the window's creation return.
      EXPECT_EQ(f.display.set_fullscreen(0), 0);
    }
    EXPECT_EQ(f.platform.display().window_styles(f.window), windowed);
    EXPECT_EQ(f.window_record().size, (platform::Size{800, 600}));
  }
}

// A 640 × 480 screen on a 1920 × 1080 desktop without a 640 × 480 mode: every back end
// shows it twice enlarged in the middle, the margins black even where a sprite reaches
// past the screen's edge, and the mouse is mapped back through the same placement.
TEST(DisplayFullScreen, EveryBackEndEnlargesTheScreenInALargerMode) {
  for (const Backend backend : {Backend::Gdi, Backend::DirectDraw, Backend::Direct3D}) {
    SCOPED_TRACE(static_cast<int>(backend));
    DisplayFixture f(backend, [](DisplayFixture& f) {
      // None of these modes is 640 × 480. The two smaller ones would hold the screen, but the
      // scale of 2 expected below shows that the desktop's 1920 × 1080 is used.
      f.platform.display().set_display_modes({{800, 600, 32}, {1024, 768, 32}, {1920, 1080, 32}});
    });
    f.make_screen(640, 480);
    f.show_pattern();
    // Columns 636 to 639 of the pattern now fall on 640 to 643. Enlarged without clipping they
    // would reach window columns 1600 to 1607, in the right margin.
    f.runtime.scene.sprites[0].x = 4;  // its last four columns lie past the right edge
    ASSERT_EQ(f.display.set_fullscreen(1), 0);
    EXPECT_EQ(f.runtime.state.screen_origin, (platform::Point{320, 60}));
    EXPECT_EQ(f.runtime.state.screen_scale, 2);
    f.present_region(0, 0, 639, 479);
    // The points start at x = 4, the first column the moved sprite covers. For each, two pixels on
    // the diagonal of its 2 × 2 block are read, so a block of the wrong size or place is noticed.
    const platform::Point shown[] = {{4, 0}, {5, 7}, {639, 479}, {300, 200}};
    for (const platform::Point& p : shown)
      for (const int i : {0, 1})
        EXPECT_EQ(f.window_pixel(320 + 2 * p.x + i, 60 + 2 * p.y + i), 0xFF000000u | pattern(p.x - 4, p.y))
            << p.x << "," << p.y << " +" << i;
    // These lie just outside the picture, which spans columns 320 to 1599 and rows 60 to 1019, and
    // in the far corner. 1600, 100 is where the sprite's overhang would show.
    for (const platform::Point& p : {platform::Point{319, 60}, {1600, 100}, {1919, 1079}, {960, 59}, {960, 1020}})
      EXPECT_EQ(f.window_pixel(p.x, p.y), 0xFF000000u) << p.x << "," << p.y;
    // (331 - 320) / 2 and (75 - 60) / 2 are 5.5 and 7.5, rounded down to 5 and 7.
    EXPECT_EQ(base::client_to_screen_point(f.runtime.state, {331, 75}), (platform::Point{5, 7}));
    // One pixel before the picture is -0.5 after scaling. It must round down to -1; rounding
    // towards zero would report a hit on the screen's first pixel.
    EXPECT_EQ(base::client_to_screen_point(f.runtime.state, {319, 59}), (platform::Point{-1, -1}));
  }
}

// The fixture's own mode list is used here. The display mode itself changes to the screen's size
// and the window fills it from 0, 0; leaving full screen must bring the desktop's mode back.
TEST(DisplayFullScreen, AModeOfTheScreensSizeIsTakenAndGivenBack) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(800, 600);
  ASSERT_EQ(f.display.set_fullscreen(1), 0);
  EXPECT_EQ(f.platform.display().current_mode(), (platform::DisplayMode{800, 600, 32}));
  EXPECT_EQ(f.window_record().size, (platform::Size{800, 600}));
  EXPECT_EQ(f.window_record().position, (platform::Point{0, 0}));
  EXPECT_EQ(f.display.set_fullscreen(0), 0);
  EXPECT_EQ(f.platform.display().current_mode(), (platform::DisplayMode{1920, 1080, 32}));
  EXPECT_TRUE(f.boxes().empty());
}

// A required restart is reported but still counts as success, so full screen is entered after the
// box. The other results show their text and leave the display in a window.
TEST(DisplayFullScreen, TheDisplaySettingsChangeReportsEachFailure) {
  struct Case {
    platform::DisplayChange result;
    const char* text;
    std::int32_t outcome;
  };
  const Case cases[] = {
      {platform::DisplayChange::RestartRequired, "解像度変更にはリスタートが必要です", 0},
      {platform::DisplayChange::BadFlags, "フラグ値がおかしいです（直訳）", 1},
      {platform::DisplayChange::Failed, "解像度変更に失敗しました", 1},
      {platform::DisplayChange::BadMode, "モードがおかしいです（直訳）", 1},
      {platform::DisplayChange::Other, "なんか変です（直訳）", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DisplayFixture f(Backend::Gdi);
    f.make_screen(800, 600);
    // Set after the screen exists and just before the switch, so the box can come from that switch
    // alone.
    f.platform.display().set_change_result(c.result);
    EXPECT_EQ(f.display.set_fullscreen(1), c.outcome);
    EXPECT_EQ(f.display.fullscreen(), c.outcome == 0 ? 1 : 0);
    expect_boxes(f, {{"画面切り替え時のエラー(2)", c.text}});
  }
}

TEST(DisplayFullScreen, A256ColourDesktopKeepsFullScreen) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(640, 480);
  ASSERT_EQ(f.display.set_fullscreen(1), 0);
  // Changed after full screen was entered, so that the return to a window is what meets the 8-bit
  // desktop. It is refused with 1 and the full-screen state must stay as it was.
  f.runtime.settings.desktop_bits = 8;
  EXPECT_EQ(f.display.set_fullscreen(0), 1);
  EXPECT_EQ(f.display.fullscreen(), 1);
  EXPECT_FALSE(f.display.switching());
  expect_boxes(f, {{"モード切替失敗", "デスクトップが２５６色なのでウィンドウモード切替は出来ません"}});
}

TEST(DisplayResize, TheWindowFollowsAndFullScreenKeepsAModeThatFits) {
  DisplayFixture f(Backend::Direct3D);
  f.make_screen(640, 480);
  EXPECT_EQ(f.display.resize_screen(320, 200, 0), 0);
  EXPECT_EQ(f.window_record().size, (platform::Size{320, 200}));

  ASSERT_EQ(f.display.set_fullscreen(1), 0);
  // In full screen a resize also has to look for a new mode: the display stays there and changes
  // to 800 × 600 without a warning.
  EXPECT_EQ(f.display.resize_screen(800, 600, 0), 0);
  EXPECT_EQ(f.display.fullscreen(), 1);
  EXPECT_EQ(f.platform.display().current_mode(), (platform::DisplayMode{800, 600, 32}));
  EXPECT_TRUE(f.boxes().empty());

  // Larger than the desktop: no mode serves, and the display goes back to a window.
  EXPECT_EQ(f.display.resize_screen(2000, 1200, 0), 1);
  EXPECT_EQ(f.display.fullscreen(), 0);
  // The return value of 1 tells of the lost full screen, not of a refused size: the window has
  // already taken 2000 × 1200.
  EXPECT_EQ(f.window_record().size, (platform::Size{2000, 1200}));
  expect_boxes(f, {{"画面切り替え時のエラー(6)", "Direct3D9の画面切り替えに失敗しました(2000x1200,32bpp)"}});
}

TEST(DisplayResize, ASizeNoFrameCouldHaveIsRefused) {
  DisplayFixture f(Backend::Gdi);
  // Each refused call uses the same fixture, and after the last of them there must still be no
  // screen.
  EXPECT_FALSE(f.display.create_screen(-1, 10, 0, 4));
  EXPECT_FALSE(f.display.create_screen(1 << 20, 1 << 20, 0, 4));
  // No side past 16384, nor more than 2^26 pixels: a width of 0 or 3 does not let the height
  // run to billions of rows.
  EXPECT_FALSE(f.display.create_screen(0, 2015363072, 0, 4));
  EXPECT_FALSE(f.display.create_screen(3, 50331648, 0, 4));
  // One past the longest side, with few pixels, so the side limit is what refuses it.
  EXPECT_FALSE(f.display.create_screen(16385, 1, 0, 4));
  // Both sides are within the limit, but 8192 × 8193 is 2^26 + 8192 pixels, so the area limit is
  // what refuses it.
  EXPECT_FALSE(f.display.create_screen(8192, 8193, 0, 4));
  EXPECT_FALSE(f.display.screen_exists());
  f.make_screen(64, 32);
  // A refused resize must leave the existing screen usable: the old width stays and its pixels are
  // still allocated.
  EXPECT_EQ(f.display.resize_screen(1 << 20, 1 << 20, 0), 1);
  EXPECT_EQ(f.display.screen_width(), 64);
  EXPECT_NE(f.display.screen()->picture.pixels, nullptr);
}

// --- Transfers --------------------------------------------------------------------------

TEST(GdiTransfer, TheRegionsRowsAreCountedFromTheBitmapsBottom) {
  // Widening by two points makes a region that includes both: column 5 and rows 10 to 12, so 1 × 3
  // pixels.
  UpdateRegion r;
  r.widen(5, 10);
  r.widen(5, 12);
  EXPECT_EQ(gdi_transfer_rects(r, 480, 0, 0, 1), (TransferRects{{5, 10, 1, 3}, {5, 10, 1, 3}}));
  // Magnification changes just the second rectangle: 320 + 5 × 2 = 330, 60 + 10 × 2 = 80, and a
  // size of 2 × 6. The first stays in unscaled pixels.
  EXPECT_EQ(gdi_transfer_rects(r, 480, 320, 60, 2), (TransferRects{{5, 10, 1, 3}, {330, 80, 2, 6}}));
}

TEST(GdiTransfer, AOnePixelWideRegionReachesTheWindow) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(64, 32);
  f.show_pattern();
  // The bounds are inclusive, so 5 to 5 is one column and not an empty region.
  f.present_region(5, 10, 5, 12);
  // The loop takes in a border of one pixel around the region, where the window must still be
  // black.
  for (int y = 9; y <= 13; ++y)
    for (int x = 4; x <= 6; ++x) {
      const bool inside = x == 5 && y >= 10 && y <= 12;
      EXPECT_EQ(f.window_pixel(x, y), inside ? 0xFF000000u | pattern(x, y) : 0xFF000000u) << x << "," << y;
    }
  // A finished presentation empties the region and clears the request.
  EXPECT_TRUE(f.runtime.scene.region.empty());
  EXPECT_EQ(f.runtime.state.present_request, 0);
}

TEST(GdiTransfer, AMagnifiedFullScreenShowsEachPixelTwiceAndMapsTheMouseBack) {
  DisplayFixture f(Backend::Gdi, [](DisplayFixture& f) { f.platform.display().set_display_modes({{1920, 1080, 32}}); });
  f.make_screen(640, 480);
  ASSERT_EQ(f.display.set_fullscreen(1), 0);
  f.show_pattern();
  f.present_region(0, 0, 639, 479);
  // The pixels read are at the edges: 319, 59 is the last margin pixel, 320, 60 starts the
  // picture, 1599, 1019 ends it with pixel 639, 479, and 1600, 1020 is margin again. Inside, 322,
  // 63 maps to (322 - 320) / 2 = 1 and (63 - 60) / 2 = 1.
  EXPECT_EQ(f.window_pixel(319, 59), 0xFF000000u);
  EXPECT_EQ(f.window_pixel(320, 60), 0xFF000000u | pattern(0, 0));
  EXPECT_EQ(f.window_pixel(321, 61), 0xFF000000u | pattern(0, 0));
  EXPECT_EQ(f.window_pixel(322, 63), 0xFF000000u | pattern(1, 1));
  EXPECT_EQ(f.window_pixel(1599, 1019), 0xFF000000u | pattern(639, 479));
  EXPECT_EQ(f.window_pixel(1600, 1020), 0xFF000000u);

  struct Case {
    int client_x, client_y, x, y;
  };
  for (const Case& c : {Case{321, 61, 0, 0}, Case{319, 59, -1, -1}, Case{1599, 1019, 639, 479}}) {
    // The point goes in as a window message, so this checks the window's message handling as well
    // as the mapping.
    f.platform.windows().send_message(
        {f.window, platform::WM_MOUSEMOVE, 0, platform::make_lparam(c.client_x, c.client_y)});
    EXPECT_EQ(f.runtime.input.mouse_x, c.x);
    EXPECT_EQ(f.runtime.input.mouse_y, c.y);
  }
}

TEST(DirectDrawTransfer, ThePictureIsConvertedToTheSurfacesFormat) {
  struct Case {
    platform::SurfaceFormat format;
    std::vector<std::uint8_t> bytes;  // of 0x12345678
  };
  // The colour has red 0x34, green 0x56 and blue 0x78. For 5-6-5 they shrink to 6, 21 and 15,
  // which make 0x32AF, stored low byte first as AF 32. With four bits each they are 3, 5 and 7, so
  // 0x0357. The 32-bit surface keeps the top byte 0x12 as well.
  const Case cases[] = {
      {{16, 0xF800, 0x07E0, 0x001F}, {0xAF, 0x32}},
      {{16, 0x7C00, 0x03E0, 0x001F}, {0x4F, 0x19}},
      {{16, 0x0F00, 0x00F0, 0x000F}, {0x57, 0x03}},  // any other masks: each channel moved to its mask
      {{24, 0xFF0000, 0x00FF00, 0x0000FF}, {0x78, 0x56, 0x34}},
      {{32, 0xFF0000, 0x00FF00, 0x0000FF}, {0x78, 0x56, 0x34, 0x12}},
  };
  std::unique_ptr<gfx::Frame> picture = gfx::frame_create(3, 2, 32, 0, false);
  const std::uint32_t colour = 0x12345678;
  std::memcpy(gfx::pixel_address(*picture, 1, 1), &colour, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.bits);
    // The filler value makes a stray write visible.
    std::vector<std::uint8_t> surface(64, 0xEE);
    // A row is 16 bytes apart from the next, more than three pixels need in any of these formats.
    // Pixel 1, 1 therefore starts at 16 plus the size of one pixel, and code that took the width
    // for the pitch would miss it.
    const platform::SurfaceLock lock{surface.data(), 16, 3, 2, c.format};
    UpdateRegion r;
    r.widen(1, 1);
    convert_region(*picture, r, lock);
    const std::size_t bytes = c.bytes.size();
    EXPECT_EQ(std::vector<std::uint8_t>(surface.begin() + 16 + bytes, surface.begin() + 16 + 2 * bytes), c.bytes);
    // Nothing outside the region's pixel.
    EXPECT_EQ(surface[16 + bytes - 1], 0xEE);
    EXPECT_EQ(surface[16 + 2 * bytes], 0xEE);
    // The same column one row higher, which catches a wrong row.
    EXPECT_EQ(surface[bytes], 0xEE);
  }
}

TEST(DirectDrawTransfer, A565DisplayShowsTheConvertedPixels) {
  DisplayFixture f(Backend::DirectDraw, [](DisplayFixture& f) {
    f.platform.display().direct_draw_config().format = {16, 0xF800, 0x07E0, 0x001F};
  });
  f.make_screen(32, 16);
  f.show_pattern();
  f.present_region(0, 0, 31, 15);
  const platform::SurfaceLock& lock = f.display.screen()->back_lock;
  std::uint16_t word;
  // Row 3, column 2, at two bytes for each pixel.
  std::memcpy(&word, lock.pixels + 3 * lock.pitch + 2 * 2, 2);
  EXPECT_EQ(word, to_16_bits(pattern(2, 3), lock.format));
  // The window is compared with the decoded word, not with the pattern, because 16 bits cannot
  // hold the lower bits of each channel.
  EXPECT_EQ(f.window_pixel(2, 3), platform::decode_surface_pixel(word, lock.format));
}

// The first failed blit shows one box and sets transfer_failed. From then on presentations are
// skipped, even when the blitter would succeed, so the box is not repeated with each frame.
TEST(DirectDrawTransfer, ABlitThatIsNotImplementedEndsThePresentations) {
  DisplayFixture f(Backend::DirectDraw);
  f.make_screen(32, 16);
  gfx::Frame& frame = f.show_pattern();
  f.present_region(0, 0, 31, 15);
  EXPECT_EQ(f.window_pixel(4, 4), 0xFF000000u | pattern(4, 4));

  f.platform.display().direct_draw_config().blit_result = platform::kDrawNotImplemented;
  f.present_region(0, 0, 31, 15);
  expect_boxes(
      f,
      {{"DirectX画面表示エラー",
        "DirectXの画面転送に失敗しました\n色数設定を変えるか、DirectXを使用しない設定にして\n立ち上げ直してください"}});
  EXPECT_TRUE(f.display.state().transfer_failed);

  // The blitter works again, the picture changes, and still nothing more is shown.
  f.platform.display().direct_draw_config().blit_result = platform::kDrawOk;
  // A colour that would be seen in the window if a presentation still went through.
  const std::uint32_t white = 0x00FFFFFF;
  std::memcpy(gfx::pixel_address(frame, 4, 4), &white, 4);
  f.present_region(0, 0, 31, 15);
  EXPECT_EQ(f.window_pixel(4, 4), 0xFF000000u | pattern(4, 4));
  EXPECT_EQ(f.boxes().size(), 1u);
}

TEST(DirectDrawTransfer, LostSurfacesAreRestoredBeforeTheNextPresentation) {
  DisplayFixture f(Backend::DirectDraw);
  f.make_screen(32, 16);
  f.show_pattern();
  f.platform.display().lose_surfaces();
  // Without a request nothing is tried while a surface is lost.
  f.runtime.state.present_request = 0;
  // Called directly, because present_region would raise the request that this step needs to be 0.
  f.display.present_screen();
  EXPECT_TRUE(f.display.screen()->primary->lost());
  // Requested, the primary surface is restored and the surfaces made anew.
  f.present_region(0, 0, 31, 15);
  EXPECT_FALSE(f.display.screen()->primary->lost());
  EXPECT_EQ(f.window_pixel(7, 5), 0xFF000000u | pattern(7, 5));
}

// The picture kept of a full-screen window is the one the enlarging presentation shows.
TEST(Direct3DTransfer, TheKeptPictureIsEnlargedAsPresented) {
  const platform::GpuDevice::Picture back{3, 2, {1, 2, 3, 4, 5, 6}};
  constexpr std::uint32_t k = 0xFF000000;
  // The source is given as left, top, right and bottom, the last two exclusive: {1, 0, 3, 2} is
  // columns 1 and 2 of both rows. Doubled and placed at column 1 they leave one black column on
  // each side. Likewise {-1, 1, 1, 3} spans columns -1 and 0 and rows 1 and 2; just the value 4
  // lies inside, and it lands at column 1.
  const platform::GpuDevice::Picture shown = enlarged_picture(back, {1, 0, 3, 2}, 2, 1, 0, 6, 4);
  EXPECT_EQ(shown.width, 6);
  EXPECT_EQ(shown.height, 4);
  EXPECT_EQ(shown.pixels, (std::vector<std::uint32_t>{k, 2, 2, 3, 3, k,  //
                                                      k, 2, 2, 3, 3, k,  //
                                                      k, 5, 5, 6, 6, k,  //
                                                      k, 5, 5, 6, 6, k}));
  // A source partly outside the back buffer shows its inside part where it would be.
  EXPECT_EQ(enlarged_picture(back, {-1, 1, 1, 3}, 1, 0, 0, 2, 2).pixels, (std::vector<std::uint32_t>{k, 4, k, k}));
}

// Blackening the window paints its device context, as with the other back ends: the
// device's back buffer keeps the screen it holds, and nothing is presented.
TEST(Direct3DTransfer, BlackeningTheWindowLeavesTheBackBufferAlone) {
  DisplayFixture f(Backend::Direct3D);
  f.make_screen(32, 16);
  f.show_pattern();
  f.present_region(0, 0, 31, 15);
  ASSERT_EQ(f.window_pixel(9, 9), 0xFF000000u | pattern(9, 9));
  // Taken before blackening, so that the back buffer can be compared as a whole with what it held.
  const platform::GpuDevice::Picture before = f.display.device()->read_back_buffer();
  f.display.blacken_window();
  EXPECT_EQ(f.display.device()->read_back_buffer().pixels, before.pixels);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{9, 9}, std::pair{31, 15}})
    EXPECT_EQ(f.window_pixel(x, y), 0xFF000000u) << x << ", " << y;
}

TEST(Direct3DTransfer, AnEmptyRegionPresentsNothing) {
  DisplayFixture f(Backend::Direct3D);
  f.make_screen(32, 16);
  f.show_pattern();
  // This region is the single pixel 0, 0, yet 9, 9 shows the pattern too: with this back end a
  // presentation shows more than the region.
  f.present_region(0, 0, 0, 0);
  EXPECT_EQ(f.window_pixel(9, 9), 0xFF000000u | pattern(9, 9));

  // A marker written straight into the window's picture; a presentation would overwrite it.
  f.window_record().picture[0] = 0xFF123456;
  {
    // The region is changed under the scene's mutex, and the inner scope releases it before
    // present_screen runs.
    const std::lock_guard<std::mutex> lock(f.runtime.scene.mutex);
    f.runtime.scene.region.reset();
  }
  // The request is raised by hand so that the empty region is the one reason left for not
  // presenting. It stays at 1, while a finished presentation sets it to 0.
  f.runtime.state.present_request = 1;
  f.display.present_screen();
  EXPECT_EQ(f.window_pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(f.runtime.state.present_request, 1);  // nothing was presented
}

}  // namespace
}  // namespace kobu::screen

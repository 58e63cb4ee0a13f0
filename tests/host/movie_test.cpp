// Movies over the game screen: where the video window goes, its state, seeking, the window
// messages while it is there, and the picture it shows in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/program_backdrop.h"
#include "platform/movie/movie_writer.h"
#include "platform/virtual_keys.h"
#include "tests/screen/display_testing.h"
#include "tests/support/temp_dir.h"

namespace kobu::host {
namespace {

using namespace platform;
using screen::testing::Backend;
using screen::testing::DisplayFixture;

// A second of ten pictures, picture i all of colour 0x10 * (i + 1) in red, 0x80 in green.
constexpr std::uint32_t colour_of(std::uint32_t i) { return (0x10u * (i + 1)) << 16 | 0x8000u | i; }

// The low byte of each colour is the picture's index, so a test can tell from a single pixel which
// of the ten pictures is shown. Each lasts 100 ms, so picture i runs from i * 100 ms.
std::string write_movie(const testing::TempDir& dir, int width, int height) {
  TestMovie m;
  m.width = width;
  m.height = height;
  for (std::uint32_t i = 0; i < 10; ++i) m.colours.push_back(colour_of(i));
  const std::string path = dir / "movie.avi";
  // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and so need a
  // function that returns void.
  EXPECT_TRUE(write_test_movie(path, m));
  return path;
}

// One case of placing a 320x240 movie: requested holds x, y, width and height as handed to
// movie_play, placed the rectangle video_area() must report.
struct Placement {
  const char* name;
  bool full_screen;
  Size screen;
  PixelRect requested;
  PixelRect placed;
};
// A negative x with no size means the movie's own size in the middle: (640 - 320) / 2 = 160 and
// (480 - 240) / 2 = 120 in the window, (1024 - 320) / 2 = 352 and (768 - 240) / 2 = 264 on the
// display. Otherwise the position counts from the game screen's corner, which in full screen lies
// at (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
constexpr Placement kPlacements[] = {
    {"own size, centred in the window", false, {640, 480}, {-1, 0, 0, 0}, {160, 120, 320, 240}},
    {"as asked in the window", false, {640, 480}, {10, 20, 200, 100}, {10, 20, 200, 100}},
    {"centred screen in full screen", true, {800, 600}, {0, 0, 320, 240}, {112, 84, 320, 240}},
    {"own size, centred in the display", true, {800, 600}, {-5, 0, 0, 0}, {352, 264, 320, 240}},
};

TEST(Movie, TheVideoWindowGoesWhereAsked) {
  for (const Placement& p : kPlacements) {
    testing::TempDir dir;
    // 1024x768 is the only mode offered, so the 800x600 screen finds none of its own size and has
    // to sit in the middle of a larger display.
    DisplayFixture f(Backend::Gdi, [](DisplayFixture& g) {
      g.platform.display().set_desktop_mode({1024, 768, 32});
      g.platform.display().set_display_modes({{1024, 768, 32}});
    });
    f.make_screen(p.screen.width, p.screen.height);
    if (p.full_screen) {
      ASSERT_EQ(f.display.set_fullscreen(1), 0) << p.name;
    }
    const std::string path = f.platform.files().engine_path(write_movie(dir, 320, 240)).value();
    f.runtime.movie.movie_play(path, p.requested.x, p.requested.y, p.requested.width, p.requested.height, 0);
    ASSERT_TRUE(f.runtime.movie.movie_playing()) << p.name;
    EXPECT_EQ(f.runtime.movie.video_area(), p.placed) << p.name;
    EXPECT_TRUE(f.runtime.movie.player()->visible()) << p.name;
    EXPECT_EQ(f.runtime.movie.player()->owner(), f.window) << p.name;
  }
}

TEST(Movie, RunsUntilItsEndAndPlaysAgainAfterSeekingToTheWholeRange) {
  testing::TempDir dir;
  DisplayFixture f(Backend::Gdi);
  f.make_screen(640, 480);
  EXPECT_EQ(f.runtime.movie.movie_state(), -1);
  f.runtime.movie.movie_play(f.platform.files().engine_path(write_movie(dir, 64, 48)).value(), 0, 0, 64, 48, 0);
  EXPECT_EQ(f.runtime.movie.movie_state(), 1);
  // The movie lasts 1000 ms: 990 is still inside the last picture, and the 20 ms that follow carry
  // the clock to 1010, past the end.
  f.platform.clock().sleep(990);
  EXPECT_EQ(f.runtime.movie.movie_state(), 1);
  f.platform.clock().sleep(20);
  EXPECT_EQ(f.runtime.movie.movie_state(), -1);
  // Finished, the window stays until the script stops the movie.
  EXPECT_TRUE(f.runtime.movie.movie_playing());
  // With -1 for both ends the seek covers the whole movie, so it starts again from picture 0 and
  // needs a full second to finish once more.
  f.runtime.movie.movie_seek(-1, -1);
  EXPECT_EQ(f.runtime.movie.movie_state(), 1);
  MovieFrame frame;
  ASSERT_TRUE(f.runtime.movie.player()->current_frame(frame));
  // The mask drops the top byte, which colour_of leaves at zero, so that only red, green and blue
  // are compared.
  EXPECT_EQ(frame.pixels[0] & 0xFFFFFFu, colour_of(0));
  f.platform.clock().sleep(1100);
  EXPECT_EQ(f.runtime.movie.movie_state(), -1);
  f.runtime.movie.movie_stop();
  EXPECT_FALSE(f.runtime.movie.movie_playing());
  EXPECT_EQ(f.runtime.movie.movie_state(), -1);
  // The next presentation paints everything the video window covered.
  EXPECT_EQ(f.runtime.scene.region.min_x, 0);
  EXPECT_EQ(f.runtime.scene.region.max_x, 640);
}

TEST(Movie, SeekingGoesToTheAskedPositionAndStopsAtTheAskedEnd) {
  testing::TempDir dir;
  DisplayFixture f(Backend::Gdi);
  f.make_screen(640, 480);
  f.runtime.movie.movie_play(f.platform.files().engine_path(write_movie(dir, 64, 48)).value(), 0, 0, 64, 48, 0);
  // Positions count in units of 100 ns: 5,000,000 is 0.5 s, the start of picture 5, and 7,000,000
  // is 0.7 s. That leaves 200 ms to play, so the movie still runs after 190 ms and has ended 10 ms
  // later.
  f.runtime.movie.movie_seek(5'000'000, 7'000'000);
  MovieFrame frame;
  ASSERT_TRUE(f.runtime.movie.player()->current_frame(frame));
  EXPECT_EQ(frame.pixels[0] & 0xFFFFFFu, colour_of(5));
  f.platform.clock().sleep(190);
  EXPECT_EQ(f.runtime.movie.movie_state(), 1);
  f.platform.clock().sleep(10);
  EXPECT_EQ(f.runtime.movie.movie_state(), -1);
}

TEST(Movie, AFileThatIsNoMovieLeavesAWindowThatIsNeverRunning) {
  testing::TempDir dir;
  DisplayFixture f(Backend::Gdi);
  f.make_screen(640, 480);
  const std::string junk = dir.write("junk.avi", "not a movie");
  // movie_playing tells whether a movie's window is there, movie_state whether the movie runs. A
  // file that cannot be played gives the first without the second.
  f.runtime.movie.movie_play(f.platform.files().engine_path(junk).value(), 0, 0, 64, 48, 0);
  EXPECT_TRUE(f.runtime.movie.movie_playing());
  EXPECT_EQ(f.runtime.movie.movie_state(), -1);
  // Volume and seeking are tried with no movie opened behind the window. Neither may bring the
  // state out of -1.
  f.runtime.movie.movie_volume(-100);
  f.runtime.movie.movie_seek(0, 0);
  EXPECT_EQ(f.runtime.movie.movie_state(), -1);
  f.runtime.movie.movie_stop();
  EXPECT_FALSE(f.runtime.movie.movie_playing());
}

TEST(Movie, WindowModeRequestsWaitWhileAMoviePlays) {
  testing::TempDir dir;
  DisplayFixture f(Backend::Gdi);
  f.make_screen(640, 480);
  f.runtime.movie.movie_play(f.platform.files().engine_path(write_movie(dir, 64, 48)).value(), 0, 0, 64, 48, 0);
  // send_message hands the message to the window procedure at once, so the display can be checked
  // straight away, without pumping.
  EXPECT_EQ(f.platform.windows().send_message({f.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0}), 0);
  EXPECT_EQ(f.display.fullscreen(), 0);
  EXPECT_EQ(f.platform.windows().send_message({f.window, WM_SIZE, SIZE_MAXIMIZED, 0}), 0);
  EXPECT_EQ(f.display.fullscreen(), 0);
  // Alt+Enter arrives as key events that wait in the queue, so the pump must run before the check
  // means anything.
  f.platform.key_event(VK_MENU, true);
  f.platform.key_event(VK_RETURN, true);
  f.platform.key_event(VK_RETURN, false);
  f.platform.key_event(VK_MENU, false);
  f.pump();
  EXPECT_EQ(f.display.fullscreen(), 0);
  f.runtime.movie.movie_stop();
  // The same request that was refused above now switches to full screen, which shows that it was
  // the movie that held it back.
  f.platform.windows().send_message({f.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0});
  EXPECT_EQ(f.display.fullscreen(), 1);
}

// The window shows the game screen with the movie's picture of the moment over its
// rectangle, scaled to it, whatever the back end.
TEST(Movie, TheWindowShowsThePictureOfTheMomentOverTheScreen) {
  for (const Backend backend : {Backend::Gdi, Backend::DirectDraw, Backend::Direct3D}) {
    testing::TempDir dir;
    DisplayFixture f(backend);
    f.make_screen(160, 120);
    f.show_pattern();
    // The 32x24 picture is doubled to 64x48 at (40, 30), so it covers x 40 to 103 and y 30 to 77.
    f.runtime.movie.movie_play(f.platform.files().engine_path(write_movie(dir, 32, 24)).value(), 40, 30, 64, 48, 0);
    // 349 ms falls into picture 3, which is shown from 300 to 399 ms.
    f.platform.clock().sleep(349);
    f.display.present_screen();
    // Invalidating makes the window due for a paint, and the pump delivers it. The picture read
    // below is the result of that paint.
    f.platform.windows().invalidate(f.window);
    f.pump();
    Size size;
    const std::vector<std::uint32_t> picture = f.platform.window_picture(size);
    ASSERT_EQ(size, (Size{160, 120}));
    auto at = [&](int x, int y) { return picture[static_cast<std::size_t>(y) * 160 + static_cast<std::size_t>(x)]; };
    // The first and last pixel of the movie's rectangle, then the nearest ones outside it. A
    // rectangle off by one pixel at these corners would fail here.
    EXPECT_EQ(at(40, 30), 0xFF000000u | colour_of(3));
    EXPECT_EQ(at(103, 77), 0xFF000000u | colour_of(3));
    EXPECT_EQ(at(39, 30), 0xFF000000u | screen::testing::pattern(39, 30));
    EXPECT_EQ(at(104, 78), 0xFF000000u | screen::testing::pattern(104, 78));
  }
}

// The DirectDraw- and Direct3D-like back ends leave the video window's rectangle alone and
// present the parts around it.
TEST(Movie, TheSurfaceAndDeviceBackEndsPresentAroundTheMovie) {
  for (const Backend backend : {Backend::DirectDraw, Backend::Direct3D}) {
    testing::TempDir dir;
    DisplayFixture f(backend);
    f.make_screen(160, 120);
    f.show_pattern();
    f.runtime.movie.movie_play(f.platform.files().engine_path(write_movie(dir, 32, 24)).value(), 40, 30, 64, 48, 0);
    // The window is filled with a colour that the presentation would not produce by itself, so a
    // pixel that still has it was not written.
    std::vector<std::uint32_t>& window = f.window_record().picture;
    std::fill(window.begin(), window.end(), 0xFF123456u);
    // The whole screen is marked as due, so a colour kept inside the rectangle means that the
    // movie's area was left out, not that nothing was to be drawn there.
    f.runtime.scene.mark_whole_screen(160, 120);
    f.runtime.state.present_request = 1;
    f.display.present_screen();
    EXPECT_EQ(f.window_pixel(40, 30), 0xFF123456u);
    EXPECT_EQ(f.window_pixel(103, 77), 0xFF123456u);
    // One pixel beyond each edge of the rectangle: left, right, above and below.
    for (const auto& [x, y] : {std::pair{39, 30}, std::pair{104, 77}, std::pair{40, 29}, std::pair{40, 78}})
      EXPECT_EQ(f.window_pixel(x, y), 0xFF000000u | screen::testing::pattern(x, y)) << x << "," << y;
  }
}

// Without a game screen to show the window paints the program's backdrop, picture 120.
TEST(Movie, WithoutAScreenThePaintIsTheBackdrop) {
  DisplayFixture f(Backend::Gdi);
  f.platform.windows().invalidate(f.window);
  f.pump();
  const ProgramPicture backdrop = program_backdrop();
  EXPECT_EQ(backdrop.resource, 120);
  ASSERT_EQ(backdrop.pixels.size(), 640u * 480u);
  const Size client = f.platform.windows().client_size(f.window);
  // Points outside the client area are skipped, as the window has no pixel there. The backdrop is
  // stored row by row, 640 to a row, so (5, 7) is pixel 7 * 640 + 5 = 4485.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 0}, std::pair{5, 7}})
    if (x < client.width && y < client.height) {
      EXPECT_EQ(f.window_pixel(x, y), backdrop.pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]);
    }
  // Deep blue above the horizon, the folds darker.
  EXPECT_EQ(backdrop.pixels[3], 0xFF080C28u);
  EXPECT_EQ(backdrop.pixels[0], 0xFF06091Eu);
}

}  // namespace
}  // namespace kobu::host

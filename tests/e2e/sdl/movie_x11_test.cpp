// A movie over the screen as the desktop platform shows it on an X server (Xvfb), on each
// presenter: at the screen's own size against the picture checked in under tests/golden
// (KOBU_UPDATE_GOLDEN=1 writes it instead), and in a window twice the size against that
// picture enlarged. The desktop follows the real clock: the game keeps the finished movie's
// window, which goes on showing its last picture until the game is closed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "platform/movie/movie_writer.h"
#include "tests/e2e/golden.h"
#include "tests/e2e/scene_movie.h"
#include "tests/e2e/sdl/band_screen_picture.h"
#include "tests/e2e/sdl/kobu_x11_fixture.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {
namespace {

class MovieOnX11 : public KobuOnX11, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(MovieOnX11, TheFinishedMovieShowsItsLastPictureOverTheScreen) {
  const auto [backend, scale] = GetParam();
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/play_movie.o"));
  const platform::TestMovie movie = scene_movie(false);
  ASSERT_TRUE(platform::write_test_movie(dir_ / "Game/movie.avi", movie));
  // The window is found by the title every game starts with: the last test's must be gone.
  ASSERT_TRUE(wait_until([&] { return !x_.find_window("tarnwick"); }));
  start_kobu(dir_ / "Game", std::string("--backend ") + backend + " --scale " + std::to_string(scale) +
                                " -w --screenshot " + dir_ / "shot.png");
  std::optional<XWindow> window = wait_for_window("tarnwick");
  ASSERT_TRUE(window) << output();
  // play_movie.s asks for the movie at (40, 30), 64 × 48; its last picture is one colour.
  const ColourArea last{{40, 30, 64, 48}, movie.colours.back()};
  const ScreenPicture expected = band_screen_shown(160 * scale, 120 * scale, 0, 0, scale, last);
  ScreenPicture shown;
  EXPECT_TRUE(wait_until([&] {
    // Looked for each time: a window given to OpenGL is made anew by SDL, and the title
    // comes before the display does.
    window = x_.find_window("tarnwick");
    return window && (shown = x_.grab(*window)) == expected;
  })) << "the window never showed the picture: "
      << first_difference(shown, expected);
  ASSERT_TRUE(window);
  close_normally(*window);
  const std::string shot = read_file(dir_ / "shot.png");
  ASSERT_FALSE(shot.empty()) << output();
  if (scale == 1)
    expect_golden(shot, "movie_sdl.png");
  else
    EXPECT_TRUE(shot == png_of(expected, dir_)) << backend;
}

INSTANTIATE_TEST_SUITE_P(Presenters, MovieOnX11,
                         ::testing::Combine(::testing::Values("gdi", "ddraw", "d3d"), ::testing::Values(1, 2)));

}  // namespace
}  // namespace kobu::testing

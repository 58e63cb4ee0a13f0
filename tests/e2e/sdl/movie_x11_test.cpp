// A movie over the screen as the desktop platform shows it on an X server (Xvfb), against
// the picture checked in under tests/golden (KOBU_UPDATE_GOLDEN=1 writes it instead). The
// desktop follows the real clock, so the run lasts well past the movie's one second: the
// window then shows its last picture, whatever the machine's speed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/movie_writer.h"
#include "tests/e2e/golden.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/e2e/scene_movie.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {
namespace {

TEST(MovieOnX11, TheFinishedMovieShowsItsLastPictureOverTheScreen) {
  if (std::getenv("KOBU_TEST_XVFB") == nullptr) GTEST_SKIP() << "runs under ctest's xvfb-run only";
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/play_movie.o"));
  ASSERT_TRUE(platform::write_test_movie(dir / "Game/movie.avi", scene_movie(false)));
  // Leak checking is off for the run: Mesa keeps allocations past its own unloading.
  const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy " + std::string(KOBU_BINARY) +
                              " --backend gdi --scale 1 -w --run-for 2500 --config-dir " + dir / "config" + " --appdata " +
                              dir / "appdata" + " --screenshot " + dir / "shot.png " + dir / "Game" + " 2>&1";
  const KobuResult r = run_command(command);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string shot = read_file(dir / "shot.png");
  ASSERT_FALSE(shot.empty()) << r.output;
  expect_golden(shot, "movie_sdl.png");
}

}  // namespace
}  // namespace kobu::testing

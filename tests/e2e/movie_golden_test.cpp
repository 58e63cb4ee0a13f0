// A movie over the game screen in a headless run: the window's picture at a known movie
// time for each back end, against pictures under tests/golden (KOBU_UPDATE_GOLDEN=1 writes
// them instead), and the movie's sound in --audio-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/movie/movie_writer.h"
#include "tests/e2e/scene_movie.h"
#include "tests/e2e/golden.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::read_file;
using kobu::testing::run_kobu;
using kobu::testing::TempDir;

kobu::platform::TestMovie movie() { return kobu::testing::scene_movie(true); }

void make_game(const TempDir& dir) {
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/play_movie.o"));
  ASSERT_TRUE(kobu::platform::write_test_movie(dir / "Game/movie.avi", movie()));
}

struct Case {
  const char* backend;
  const char* golden;
};
const Case kCases[] = {
    {"gdi", "movie_gdi.png"},
    {"ddraw", "movie_ddraw.png"},
    {"d3d", "movie_d3d.png"},
};

TEST(MovieGolden, TheMovieShowsOverTheScreenAtItsTime) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.golden);
    TempDir dir;
    make_game(dir);
    const kobu::testing::KobuResult r =
        run_kobu(std::string("--headless -w --backend ") + c.backend + " --run-for 450 --config-dir " +
                 dir / "config" + " --appdata " + dir / "appdata" + " --screenshot " + dir / "shot.png " + dir / "Game");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string shot = read_file(dir / "shot.png");
    ASSERT_FALSE(shot.empty());
    kobu::testing::expect_golden(shot, c.golden);
  }
}

TEST(MovieGolden, TheMoviesSoundIsInTheAudioOutput) {
  TempDir dir;
  make_game(dir);
  const kobu::testing::KobuResult r =
      run_kobu("--headless -w --backend gdi --run-for 3000 --config-dir " + dir / "config" + " --audio-out " +
               dir / "out.wav " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const kobu::testing::WaveSamples out = kobu::testing::read_wave16(read_file(dir / "out.wav"));
  const std::vector<std::int16_t> sound = movie().samples;
  // The whole second of it, once, with silence before it.
  const auto at = std::search(out.samples.begin(), out.samples.end(), sound.begin(), sound.end());
  ASSERT_NE(at, out.samples.end());
  EXPECT_TRUE(std::all_of(out.samples.begin(), at, [](std::int16_t v) { return v == 0; }));
}

}  // namespace

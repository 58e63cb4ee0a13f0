// The movie commands of the sound bank: 1291 finds the file on the disk and plays it,
// 1296 the movie mode, 1297 the state, 1298 stop, 1299 seek, 1300 volume.
#include <gtest/gtest.h>

#include "platform/movie/movie_writer.h"
#include "tests/audio/sound_rig.h"

namespace kobu::testing {
namespace {

// A second of ten pictures with sound.
void write_movie(SoundRig& rig, const std::string& name) {
  platform::TestMovie m;
  for (std::uint32_t i = 0; i < 10; ++i) m.colours.push_back(0x101010u * i);
  m.samples.assign(22050 * 2, 100);
  ASSERT_TRUE(platform::write_test_movie(rig.dir / ("game/" + name), m));
}

std::int32_t state(SoundRig& rig) { return rig.call(1297)->integer; }

TEST(MovieCommands, PlayPollSeekAndStop) {
  SoundRig rig;
  write_movie(rig, "op.avi");
  rig.call(1291, {std::string("op.avi"), 0, 0, 64, 48, -500});
  ASSERT_TRUE(rig.runtime.movie.movie_playing());
  std::int32_t volume = 0;
  ASSERT_EQ(rig.runtime.movie.player()->get_volume(volume), platform::kMovieOk);
  EXPECT_EQ(volume, -500);
  rig.call(1300, {-1200});
  ASSERT_EQ(rig.runtime.movie.player()->get_volume(volume), platform::kMovieOk);
  EXPECT_EQ(volume, -1200);
  EXPECT_EQ(state(rig), 1);
  rig.platform.clock().sleep(1100);
  EXPECT_EQ(state(rig), -1);
  rig.call(1299, {-1, -1});
  EXPECT_EQ(state(rig), 1);
  rig.call(1298);
  EXPECT_FALSE(rig.runtime.movie.movie_playing());
  EXPECT_EQ(state(rig), -1);
  EXPECT_FALSE(vm::pop_raw(*rig.ctx));
}

TEST(MovieCommands, TheMediaFolderIsSearchedSecondAndAMissingFileDoesNothing) {
  SoundRig rig;
  rig.file("disc/.keep", "");
  write_movie(rig, "disc/op.avi");
  rig.call(1291, {std::string("op.avi"), 0, 0, 64, 48, 0});
  EXPECT_FALSE(rig.runtime.movie.movie_playing());
  rig.runtime.resources.set_media_root("disc\\");
  rig.call(1291, {std::string("op.avi"), 0, 0, 64, 48, 0});
  EXPECT_TRUE(rig.runtime.movie.movie_playing());
  EXPECT_EQ(state(rig), 1);
}

TEST(MovieCommands, TheMovieModeIsTheSetting) {
  SoundRig rig;
  rig.runtime.settings.movie_mode = 3;
  EXPECT_EQ(rig.call(1296)->integer, 3);
}

}  // namespace
}  // namespace kobu::testing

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
  // In a helper an ASSERT returns from the helper alone, so a failed write marks the test as
  // failed but its body still goes on.
  ASSERT_TRUE(platform::write_test_movie(rig.dir / ("game/" + name), m));
}

// The result is dereferenced unchecked, so this relies on 1297 giving a result in every state,
// playing or not.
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
  // The movie lasts one second, so 1100 ms carry the clock past its end, and the state turns to -1
  // without a stop.
  rig.platform.clock().sleep(1100);
  EXPECT_EQ(state(rig), -1);
  // The movie that ran out is still open: this seek alone brings the state back to 1. Only 1298
  // below closes it.
  rig.call(1299, {-1, -1});
  EXPECT_EQ(state(rig), 1);
  rig.call(1298);
  EXPECT_FALSE(rig.runtime.movie.movie_playing());
  EXPECT_EQ(state(rig), -1);
  // An empty stack shows that every command above took all of its arguments.
  EXPECT_FALSE(vm::pop_raw(*rig.ctx));
}

// A movie played to its end plays again from its beginning after a seek to the defaults,
// whatever its container: an MPEG program stream as FFmpeg's mpeg1video writer makes it as
// well as an AVI of the same pictures, with and without sound. Each is as long as its
// pictures, or its sound when that is longer (MPEG audio layer 2 comes in blocks of 1152
// frames: 40 of them, 1.0449 s).
TEST(MovieCommands, SeekingToTheDefaultsPlaysAgainInEveryContainer) {
  struct Case {
    const char* file;
    const char* container;
    const char* video;
    const char* audio;  // empty: a silent movie
    std::int64_t length;  // in 100 ns units
  };
  const Case kCases[] = {
      {"op.avi", "avi", "ffv1", "pcm_s16le", 10'000'000},
      {"silent.avi", "avi", "ffv1", "", 10'000'000},
      {"op.mpg", "mpeg", "mpeg1video", "mp2", 10'449'000},
      {"silent.mpg", "mpeg", "mpeg1video", "", 10'000'000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    SoundRig rig;
    platform::TestMovie m;
    m.container = c.container;
    m.video_codec = c.video;
    m.frames_per_second = 25;
    for (std::uint32_t i = 0; i < 25; ++i) m.colours.push_back(0x0A0A0Au * i);
    if (*c.audio) {
      m.audio_codec = c.audio;
      m.sample_rate = 44100;
      m.samples.assign(44100 * 2, 3000);
    }
    ASSERT_TRUE(platform::write_test_movie(rig.dir / ("game/" + std::string(c.file)), m));
    rig.call(1291, {std::string(c.file), 0, 0, 64, 48, 0});
    ASSERT_TRUE(rig.runtime.movie.movie_playing());
    std::int64_t earliest = -1, latest = -1;
    ASSERT_EQ(rig.runtime.movie.player()->get_available(earliest, latest), platform::kMovieOk);
    EXPECT_EQ(earliest, 0);
    EXPECT_EQ(latest, c.length);
    EXPECT_EQ(state(rig), 1);
    rig.platform.clock().sleep(1500);
    EXPECT_EQ(state(rig), -1);
    rig.call(1299, {-1, -1});
    EXPECT_EQ(state(rig), 1);
    rig.platform.clock().sleep(900);
    EXPECT_EQ(state(rig), 1);
    rig.platform.clock().sleep(600);
    EXPECT_EQ(state(rig), -1);
  }
}

// Command 1299's stop is a position like its start: 0 is the beginning (the movie is over
// at once), and half a second (5000000) ends it there.
TEST(MovieCommands, TheSeekStopIsAPosition) {
  SoundRig rig;
  write_movie(rig, "op.avi");
  rig.call(1291, {std::string("op.avi"), 0, 0, 64, 48, 0});
  rig.call(1299, {0, 0});
  EXPECT_EQ(state(rig), -1);
  rig.call(1299, {0, 5'000'000});
  EXPECT_EQ(state(rig), 1);
  rig.platform.clock().sleep(499);
  EXPECT_EQ(state(rig), 1);
  rig.platform.clock().sleep(1);
  EXPECT_EQ(state(rig), -1);
}

TEST(MovieCommands, TheMediaFolderIsSearchedSecondAndAMissingFileDoesNothing) {
  SoundRig rig;
  rig.file("disc/.keep", "");
  write_movie(rig, "disc/op.avi");
  rig.call(1291, {std::string("op.avi"), 0, 0, 64, 48, 0});
  // The media root is not set yet, so the bare name does not lead to the copy in the disc folder.
  EXPECT_FALSE(rig.runtime.movie.movie_playing());
  rig.runtime.resources.set_media_root("disc\\");
  rig.call(1291, {std::string("op.avi"), 0, 0, 64, 48, 0});
  EXPECT_TRUE(rig.runtime.movie.movie_playing());
  EXPECT_EQ(state(rig), 1);
}

TEST(MovieCommands, TheMovieModeIsTheSetting) {
  SoundRig rig;
  // A fresh rig answers 0 here, so 3 can only come from the setting.
  rig.runtime.settings.movie_mode = 3;
  EXPECT_EQ(rig.call(1296)->integer, 3);
}

}  // namespace
}  // namespace kobu::testing

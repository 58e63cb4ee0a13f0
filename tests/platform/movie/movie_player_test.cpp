#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/movie/movie_probe.h"
#include "platform/movie/movie_writer.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

// Ten pictures at 10 per second, each its own colour, and a second of sound whose left
// channel counts up.
TestMovie counting_movie() {
  TestMovie m;
  for (std::uint32_t i = 0; i < 10; ++i) m.colours.push_back(0x100000u * (i + 1) + 0x0000FFu - i);
  m.sample_rate = 44100;
  for (int i = 0; i < 44100; ++i) {
    m.samples.push_back(static_cast<std::int16_t>(i % 30000));
    m.samples.push_back(static_cast<std::int16_t>(-1000));
  }
  return m;
}

struct MoviePlayerTest : ::testing::Test {
  testing::TempDir dir;
  HeadlessPlatform platform;
  std::string path = dir / "count.avi";
  std::unique_ptr<MoviePlayer> player;

  // The player takes engine paths.
  std::string engine(const std::string& disk) { return platform.files().engine_path(disk).value(); }
  void SetUp() override {
    ASSERT_TRUE(write_test_movie(path, counting_movie()));
    player = platform.create_movie_player();
    ASSERT_NE(player, nullptr);
  }
  std::uint32_t colour_now() {
    MovieFrame f;
    if (!player->current_frame(f)) return 0;
    return f.pixels.at(0) & 0xFFFFFFu;
  }
};

TEST_F(MoviePlayerTest, RendersAndReportsTheVideoSizeAndRange) {
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  int w = 0, h = 0;
  ASSERT_EQ(player->native_video_size(w, h), kMovieOk);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  std::int64_t earliest = -1, latest = -1;
  ASSERT_EQ(player->get_available(earliest, latest), kMovieOk);
  EXPECT_EQ(earliest, 0);
  EXPECT_EQ(latest, 10'000'000);
}

TEST_F(MoviePlayerTest, AFileThatIsNoMovieCannotBeRendered) {
  const std::string junk = dir.write("junk.avi", "RIFF not a movie at all");
  EXPECT_EQ(player->render_file(engine(junk)), kMovieCannotRender);
  EXPECT_EQ(player->render_file(engine(dir / "missing.avi")), kMovieCannotRender);
  // A pipe that nothing writes to, and a folder: neither is waited for nor read.
  ASSERT_EQ(::mkfifo((dir / "pipe.avi").c_str(), 0600), 0);
  EXPECT_EQ(player->render_file(engine(dir / "pipe.avi")), kMovieCannotRender);
  std::filesystem::create_directory(dir / "folder.avi");
  EXPECT_EQ(player->render_file(engine(dir / "folder.avi")), kMovieCannotRender);
  EXPECT_EQ(player->run(), kMovieWrongState);
  EXPECT_EQ(player->wait_for_completion(0), kMovieWrongState);
}

// The picture shown follows the virtual clock exactly: picture i from i/10 s on.
TEST_F(MoviePlayerTest, ShowsEachPictureAtItsTime) {
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  ASSERT_EQ(player->run(), kMovieOk);
  const TestMovie m = counting_movie();
  struct Step {
    std::uint32_t sleep_ms;
    std::size_t picture;
  };
  const Step steps[] = {{1, 0}, {98, 0}, {1, 1}, {150, 2}, {449, 6}, {1, 7}, {200, 9}};
  for (const Step& s : steps) {
    platform.clock().sleep(s.sleep_ms);
    EXPECT_EQ(colour_now(), m.colours[s.picture]) << "picture " << s.picture;
  }
}

// Whole pictures instead of colours: every pixel comes back as it was written (the codec is
// lossless), and a picture of the wrong size writes no movie.
TEST(MovieWriter, WholePicturesComeBackPixelForPixel) {
  testing::TempDir dir;
  TestMovie m;
  m.width = 8;
  m.height = 4;
  for (std::uint32_t p = 0; p < 2; ++p) {
    std::vector<std::uint32_t> picture;
    for (std::uint32_t i = 0; i < 32; ++i) picture.push_back((p * 0x800000u) | (i * 0x070503u));
    m.pictures.push_back(picture);
  }
  ASSERT_TRUE(write_test_movie(dir / "pictures.avi", m));
  HeadlessPlatform platform;
  std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
  ASSERT_EQ(player->render_file(platform.files().engine_path(dir / "pictures.avi").value()), kMovieOk);
  ASSERT_EQ(player->run(), kMovieOk);
  for (std::size_t p = 0; p < 2; ++p) {
    platform.clock().sleep(p == 0 ? 1 : 100);
    MovieFrame f;
    ASSERT_TRUE(player->current_frame(f));
    ASSERT_EQ(f.pixels.size(), 32u);
    for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(f.pixels[i] & 0xFFFFFFu, m.pictures[p][i]) << p << " " << i;
  }
  m.pictures[1].pop_back();
  EXPECT_FALSE(write_test_movie(dir / "short.avi", m));
}

// A decoded picture is opaque in every pixel and keeps its colours, at a pixel count
// (18 × 6 = 108) that is not a whole number of the alpha pass's blocks.
TEST(MovieWriter, DecodedPicturesAreOpaqueInEveryPixel) {
  testing::TempDir dir;
  TestMovie m;
  m.width = 18;
  m.height = 6;
  std::vector<std::uint32_t> picture;
  for (std::uint32_t i = 0; i < 108; ++i) picture.push_back(i * 0x020301u);
  m.pictures.push_back(picture);
  ASSERT_TRUE(write_test_movie(dir / "opaque.avi", m));
  HeadlessPlatform platform;
  std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
  ASSERT_EQ(player->render_file(platform.files().engine_path(dir / "opaque.avi").value()), kMovieOk);
  ASSERT_EQ(player->run(), kMovieOk);
  platform.clock().sleep(1);
  MovieFrame f;
  ASSERT_TRUE(player->current_frame(f));
  ASSERT_EQ(f.pixels.size(), 108u);
  for (std::size_t i = 0; i < 108; ++i) EXPECT_EQ(f.pixels[i], 0xFF000000u | picture[i]) << i;
}

TEST_F(MoviePlayerTest, CompletesAtItsEndAndNotBefore) {
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  ASSERT_EQ(player->run(), kMovieOk);
  EXPECT_EQ(player->wait_for_completion(0), kMovieAbort);
  platform.clock().sleep(999);
  EXPECT_EQ(player->wait_for_completion(0), kMovieAbort);
  platform.clock().sleep(1);
  EXPECT_EQ(player->wait_for_completion(0), kMovieOk);
  MovieRunState state = MovieRunState::Stopped;
  EXPECT_EQ(player->get_state(0, state), kMovieOk);
  EXPECT_EQ(state, MovieRunState::Running);
}

TEST_F(MoviePlayerTest, SeekingBackPlaysFromTheStartAgain) {
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  ASSERT_EQ(player->run(), kMovieOk);
  platform.clock().sleep(1200);
  ASSERT_EQ(player->wait_for_completion(0), kMovieOk);
  std::int64_t earliest = 0, latest = 0;
  ASSERT_EQ(player->get_available(earliest, latest), kMovieOk);
  ASSERT_EQ(player->set_positions(earliest, latest), kMovieOk);
  EXPECT_EQ(player->wait_for_completion(0), kMovieAbort);
  EXPECT_EQ(colour_now(), counting_movie().colours[0]);
  platform.clock().sleep(550);
  EXPECT_EQ(colour_now(), counting_movie().colours[5]);
  ASSERT_EQ(player->set_positions(3'000'000, latest), kMovieOk);
  EXPECT_EQ(colour_now(), counting_movie().colours[3]);
}

// A stop position holds the sound as well as the picture: half a second in, the mix has
// the movie's first 22050 frames and silence after them; the picture stays the fifth.
TEST_F(MoviePlayerTest, TheStopPositionEndsTheSoundToo) {
  platform.sound().set_recording(true);
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  ASSERT_EQ(player->set_positions(0, 5'000'000), kMovieOk);
  const std::size_t before = platform.sound().recorded().size();
  ASSERT_EQ(player->run(), kMovieOk);
  platform.clock().sleep(499);
  EXPECT_EQ(player->wait_for_completion(0), kMovieAbort);
  platform.clock().sleep(501);
  EXPECT_EQ(player->wait_for_completion(0), kMovieOk);
  EXPECT_EQ(colour_now(), counting_movie().colours[5]);
  std::int64_t at = 0;
  ASSERT_EQ(player->get_current_position(at), kMovieOk);
  EXPECT_EQ(at, 5'000'000);
  const std::vector<std::int16_t>& mixed = platform.sound().recorded();
  ASSERT_EQ(mixed.size(), before + 2 * 44100);
  std::size_t heard = 0;
  while (heard < 44100 && (mixed[before + 2 * heard] != 0 || mixed[before + 2 * heard + 1] != 0)) ++heard;
  EXPECT_EQ(heard, 22050u);
  for (std::size_t i = 0; i < heard; ++i) {
    ASSERT_EQ(mixed[before + 2 * i], static_cast<std::int16_t>(i % 30000)) << i;
    ASSERT_EQ(mixed[before + 2 * i + 1], -1000) << i;
  }
  EXPECT_TRUE(std::all_of(mixed.begin() + static_cast<std::ptrdiff_t>(before + 2 * heard), mixed.end(),
                          [](std::int16_t v) { return v == 0; }));
}

// A stop position of 0 is position 0: the movie is over as soon as it runs, shows its first
// picture and plays no sound; a stop before the current position holds the movie there.
TEST_F(MoviePlayerTest, AStopAtOrBeforeTheCurrentPositionEndsAtOnce) {
  platform.sound().set_recording(true);
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  struct Case {
    std::int64_t current, stop;
    std::size_t picture;
  };
  for (const Case c : {Case{0, 0, 0}, Case{3'000'000, 1'000'000, 3}}) {
    SCOPED_TRACE(c.stop);
    ASSERT_EQ(player->set_positions(c.current, c.stop), kMovieOk);
    const std::size_t before = platform.sound().recorded().size();
    ASSERT_EQ(player->run(), kMovieOk);
    EXPECT_EQ(player->wait_for_completion(0), kMovieOk);
    platform.clock().sleep(300);
    EXPECT_EQ(player->wait_for_completion(0), kMovieOk);
    EXPECT_EQ(colour_now(), counting_movie().colours[c.picture]);
    std::int64_t at = -1;
    ASSERT_EQ(player->get_current_position(at), kMovieOk);
    EXPECT_EQ(at, c.current);
    const std::vector<std::int16_t>& mixed = platform.sound().recorded();
    EXPECT_EQ(mixed.size(), before + 2 * 13230);
    EXPECT_TRUE(std::all_of(mixed.begin() + static_cast<std::ptrdiff_t>(before), mixed.end(),
                            [](std::int16_t v) { return v == 0; }));
    ASSERT_EQ(player->stop(), kMovieOk);
  }
}

// The sound goes into the mixer at 44100 Hz, from the moment the movie runs, at its volume.
TEST_F(MoviePlayerTest, SoundJoinsTheMixerAtItsVolume) {
  platform.sound().set_recording(true);
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  ASSERT_EQ(player->set_volume(-600), kMovieOk);
  std::int32_t volume = 0;
  ASSERT_EQ(player->get_volume(volume), kMovieOk);
  EXPECT_EQ(volume, -600);
  ASSERT_EQ(player->set_volume(0), kMovieOk);
  const std::size_t before = platform.sound().recorded().size();
  ASSERT_EQ(player->run(), kMovieOk);
  platform.clock().sleep(500);
  const std::vector<std::int16_t>& mixed = platform.sound().recorded();
  ASSERT_GE(mixed.size(), before + 2 * 22050);
  for (std::size_t i = 0; i < 22050; ++i) {
    ASSERT_EQ(mixed[before + 2 * i], static_cast<std::int16_t>(i % 30000)) << i;
    ASSERT_EQ(mixed[before + 2 * i + 1], -1000) << i;
  }
}

// A mono sound track plays at its own level on both sides, as the system's movie player
// plays it (not 3 dB down, as a downmix to stereo would have it).
TEST(MovieSound, AMonoTrackPlaysAtItsOwnLevelOnBothSides) {
  testing::TempDir dir;
  TestMovie m;
  m.colours.assign(10, 0x204060u);
  m.sample_rate = 44100;
  m.channels = 1;
  for (int i = 0; i < 44100; ++i) m.samples.push_back(static_cast<std::int16_t>((i * 7) % 60001 - 30000));
  ASSERT_TRUE(write_test_movie(dir / "mono.avi", m));
  HeadlessPlatform platform;
  platform.sound().set_recording(true);
  std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
  ASSERT_EQ(player->render_file(platform.files().engine_path(dir / "mono.avi").value()), kMovieOk);
  const std::size_t before = platform.sound().recorded().size();
  ASSERT_EQ(player->run(), kMovieOk);
  platform.clock().sleep(1000);
  const std::vector<std::int16_t>& mixed = platform.sound().recorded();
  ASSERT_EQ(mixed.size(), before + 2 * 44100);
  for (std::size_t i = 0; i < 44100; ++i) {
    ASSERT_EQ(mixed[before + 2 * i], m.samples[i]) << i;
    ASSERT_EQ(mixed[before + 2 * i + 1], m.samples[i]) << i;
  }
}

TEST_F(MoviePlayerTest, VolumeScalesTheSound) {
  platform.sound().set_recording(true);
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  ASSERT_EQ(player->set_volume(-10000), kMovieOk);
  const std::size_t before = platform.sound().recorded().size();
  ASSERT_EQ(player->run(), kMovieOk);
  platform.clock().sleep(100);
  const std::vector<std::int16_t>& mixed = platform.sound().recorded();
  ASSERT_GT(mixed.size(), before + 200);
  for (std::size_t i = before; i < before + 200; ++i) EXPECT_EQ(mixed[i], 0);
}

// The movie's sound is on the wave line: the wave and master volumes scale it by their
// product over 65535², rounded toward zero, and the other lines leave it alone.
TEST_F(MoviePlayerTest, TheWaveAndMasterLinesScaleTheSound) {
  struct Lines {
    MixLineSetting master, wave, synthesizer;
    std::int64_t numerator;  // of the gain over 65535²
  };
  const Lines kLines[] = {
      {{65535, false}, {32768, false}, {65535, false}, 65535LL * 32768},
      {{49152, false}, {32768, false}, {65535, false}, 49152LL * 32768},
      {{40000, false}, {65535, false}, {0, true}, 40000LL * 65535},
      {{65535, false}, {65535, true}, {65535, false}, 0},
      {{65535, true}, {65535, false}, {65535, false}, 0},
  };
  for (const Lines& l : kLines) {
    SCOPED_TRACE(l.numerator);
    HeadlessPlatform p;
    p.sound().set_recording(true);
    ASSERT_TRUE(p.sound().set_mix_line(MixLine::Master, l.master));
    ASSERT_TRUE(p.sound().set_mix_line(MixLine::Wave, l.wave));
    ASSERT_TRUE(p.sound().set_mix_line(MixLine::Synthesizer, l.synthesizer));
    std::unique_ptr<MoviePlayer> movie = p.create_movie_player();
    ASSERT_EQ(movie->render_file(p.files().engine_path(path).value()), kMovieOk);
    const std::size_t before = p.sound().recorded().size();
    ASSERT_EQ(movie->run(), kMovieOk);
    p.clock().sleep(500);
    const std::vector<std::int16_t>& mixed = p.sound().recorded();
    ASSERT_GE(mixed.size(), before + 2 * 22050);
    constexpr std::int64_t kFull = 65535LL * 65535;
    for (std::size_t i = 0; i < 22050; ++i) {
      ASSERT_EQ(mixed[before + 2 * i], static_cast<std::int16_t>(static_cast<std::int64_t>(i % 30000) * l.numerator / kFull)) << i;
      ASSERT_EQ(mixed[before + 2 * i + 1], static_cast<std::int16_t>(-1000 * l.numerator / kFull)) << i;
    }
  }
}

TEST_F(MoviePlayerTest, TheVideoAreaCoversTheWindowPicture) {
  ASSERT_EQ(player->render_file(engine(path)), kMovieOk);
  player->set_window_position({10, 20, 128, 96});
  player->set_visible(true);
  ASSERT_EQ(player->run(), kMovieOk);
  std::vector<std::uint32_t> picture(320 * 240, 0xFF000000u);
  VideoAreas areas;
  areas.add(*player);
  platform.clock().sleep(250);
  areas.draw_over(picture, {320, 240});
  const std::uint32_t c = counting_movie().colours[2];
  EXPECT_EQ(picture[20 * 320 + 10] & 0xFFFFFFu, c);
  EXPECT_EQ(picture[(20 + 95) * 320 + 10 + 127] & 0xFFFFFFu, c);
  EXPECT_EQ(picture[20 * 320 + 9], 0xFF000000u);
  EXPECT_EQ(picture[(20 + 96) * 320 + 10], 0xFF000000u);
  areas.remove(*player);
}

// Movies of the codecs of old games, made by others: every picture decodes, at its size,
// and the player shows them.
struct RealMovie {
  const char* path;
  const char* container;
  const char* video_codec;
  const char* audio_codec;
  int width, height;
  std::int64_t pictures;
  std::int64_t sample_frames;  // of sound decoded, at the file's own rate
};
constexpr RealMovie kRealMovies[] = {
    {"/usr/share/planetblupi/movie/history2.mkv", "matroska,webm", "cinepak", "vorbis", 320, 240, 144, 270848},
    {"/usr/share/planetblupi/movie/play101.mkv", "matroska,webm", "msvideo1", "vorbis", 320, 240, 79, 141056},
    {"/usr/share/gem/examples/data/homer.avi", "avi", "indeo3", "", 160, 120, 86, 0},
    {"/usr/share/gem/examples/data/alea.mpg", "mpegvideo", "mpeg1video", "", 320, 240, 162, 0},
    {"/usr/share/k3b/extra/k3bphotovcd.mpg", "mpeg", "mpeg1video", "", 352, 288, 250, 0},
    {"/usr/share/gocode/src/github.com/gabriel-vasile/mimetype/testdata/asf.asf", "asf", "wmv2", "wmav2", 560, 320, 161,
     115 * 2048},
};

TEST(RealMovies, DecodeWholeAtTheirSize) {
  for (const RealMovie& m : kRealMovies) {
    SCOPED_TRACE(m.path);
    if (!std::filesystem::exists(m.path)) {
      std::printf("skipped: %s is not installed\n", m.path);
      continue;
    }
    const MovieFacts facts = probe_movie(m.path);
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.container, m.container);
    EXPECT_EQ(facts.video_codec, m.video_codec);
    EXPECT_EQ(facts.audio_codec, m.audio_codec);
    EXPECT_EQ(facts.width, m.width);
    EXPECT_EQ(facts.height, m.height);
    EXPECT_EQ(facts.pictures, m.pictures);
    EXPECT_EQ(facts.sample_frames, m.sample_frames);

    HeadlessPlatform platform;
    platform.sound().set_recording(true);
    std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
    ASSERT_EQ(player->render_file(platform.files().engine_path(m.path).value()), kMovieOk);
    int w = 0, h = 0;
    ASSERT_EQ(player->native_video_size(w, h), kMovieOk);
    EXPECT_EQ(w, m.width);
    EXPECT_EQ(h, m.height);
    ASSERT_EQ(player->run(), kMovieOk);
    platform.clock().sleep(500);
    MovieFrame f;
    ASSERT_TRUE(player->current_frame(f));
    EXPECT_EQ(f.width, w);
    EXPECT_EQ(f.height, h);
    // The sound is heard in the mix: its first half second is not all silence.
    const std::vector<std::int16_t>& mixed = platform.sound().recorded();
    EXPECT_EQ(std::any_of(mixed.begin(), mixed.end(), [](std::int16_t v) { return v != 0; }), m.sample_frames > 0);
    EXPECT_EQ(player->wait_for_completion(0), kMovieAbort);
    platform.clock().sleep(60'000);
    EXPECT_EQ(player->wait_for_completion(0), kMovieOk);
  }
}

// The pictures, sound and files of the games' time all have their decoders.
TEST(MovieCodecs, OldGamesCodecsAreThere) {
  for (const char* name : {"msvideo1", "cinepak", "indeo3", "indeo4", "indeo5", "mpeg1video", "mjpeg", "wmv1", "wmv2",
                           "pcm_s16le", "pcm_u8", "adpcm_ms", "adpcm_ima_wav", "mp3", "wmav1", "wmav2"})
    EXPECT_TRUE(has_movie_decoder(name)) << name;
  for (const char* name : {"avi", "mpeg", "asf"}) EXPECT_TRUE(has_movie_container(name)) << name;
  EXPECT_FALSE(has_movie_decoder("no such codec"));
}

}  // namespace
}  // namespace kobu::platform

// The codecs and files of the games' time, written by FFmpeg's own encoders and played
// back through the player the runtime uses: every picture in order at its size, and every
// frame of sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/movie/movie_probe.h"
#include "platform/movie/movie_stream.h"
#include "platform/movie/movie_writer.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

// Colours far apart, so that even a lossy codec's picture is nearest to its own.
constexpr std::uint32_t kPalette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                      0xFF00FF, 0xFFFFFF, 0x000000, 0x808080, 0xFF8000};
constexpr int kPictures = 10;
constexpr int kRate = 44100;
// Ten pictures at 25 a second, and as long a sound: 0.4 s, 17640 frames.
constexpr int kFps = 25;
constexpr int kSoundFrames = kPictures * kRate / kFps;

int nearest_colour(std::uint32_t pixel) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < kPictures; ++i) {
    long distance = 0;
    for (int shift : {0, 8, 16}) {
      const long d = static_cast<long>((pixel >> shift) & 0xFF) - static_cast<long>((kPalette[i] >> shift) & 0xFF);
      distance += d * d;
    }
    if (best_distance < 0 || distance < best_distance) best = i, best_distance = distance;
  }
  return best;
}

// A loud square wave of 441 Hz: 50 samples up, 50 down, the right channel the left's
// opposite.
TestMovie palette_movie(const char* container, const char* video, const char* audio) {
  TestMovie m;
  m.container = container;
  m.video_codec = video;
  m.audio_codec = audio;
  m.frames_per_second = kFps;
  m.colours.assign(std::begin(kPalette), std::end(kPalette));
  m.sample_rate = kRate;
  for (int i = 0; i < kSoundFrames; ++i) {
    const std::int16_t v = (i / 50) % 2 ? -12000 : 12000;
    m.samples.push_back(v);
    m.samples.push_back(static_cast<std::int16_t>(-v));
  }
  return m;
}

struct CodecCase {
  const char* file;
  const char* container;  // the writer's format
  const char* video;      // the writer's encoders
  const char* audio;
  const char* read_as;  // FFmpeg's names of what the player reads
  const char* video_decoder;
  const char* audio_decoder;
  std::int64_t sample_frames;  // frames of sound decoded
  std::int64_t loud_samples;   // samples of them at 6000 or more either way
};

// The sound comes back in the codec's blocks: 18 of 1012 frames (MS ADPCM) or of 1017
// (IMA ADPCM) hold 17640; MP3 has 1105 frames of encoder delay before them, 17 blocks of
// 1152; MPEG audio layer 2 481 and the writer's block of silence, 17 blocks; Windows Media
// Audio 2048 and a block, 10 of 2048 decoded (FFmpeg's decoder keeps its first block to
// itself, so the first 2048 frames of the movie's own sound are not heard). PCM comes back
// whole, every sample loud; the lossy codecs ring at the square wave's edges (the loud
// counts are those of Debian 12's FFmpeg).
constexpr CodecCase kCodecCases[] = {
    {"mjpeg_pcm.avi", "avi", "mjpeg", "pcm_s16le", "avi", "mjpeg", "pcm_s16le", 17640, 35280},
    {"mjpeg_adpcm_ms.avi", "avi", "mjpeg", "adpcm_ms", "avi", "mjpeg", "adpcm_ms", 18 * 1012, 34398},
    {"msvideo1_adpcm_ima.avi", "avi", "msvideo1", "adpcm_ima_wav", "avi", "msvideo1", "adpcm_ima_wav", 18 * 1017,
     34302},
    {"cinepak_pcm8.avi", "avi", "cinepak", "pcm_u8", "avi", "cinepak", "pcm_u8", 17640, 35280},
    {"mjpeg_mp3.avi", "avi", "mjpeg", "libmp3lame", "avi", "mjpeg", "mp3float", 17 * 1152, 35280},
    {"wmv1_wma1.asf", "asf", "wmv1", "wmav1", "asf", "wmv1", "wmav1", 10 * 2048, 2 * (17640 - 2048)},
    {"wmv2_wma2.asf", "asf", "wmv2", "wmav2", "asf", "wmv2", "wmav2", 10 * 2048, 2 * (17640 - 2048)},
    {"mpeg1_mp2.mpg", "mpeg", "mpeg1video", "mp2", "mpeg", "mpeg1video", "mp2", 17 * 1152, 34176},
    {"mpeg1_mp3.mpg", "mpeg", "mpeg1video", "libmp3lame", "mpeg", "mpeg1video", "mp3float", 17 * 1152, 35280},
};

TEST(MovieCodecs, EachFileOfTheGamesTimePlaysWhole) {
  for (const CodecCase& c : kCodecCases) {
    SCOPED_TRACE(c.file);
    testing::TempDir dir;
    const std::string path = dir / c.file;
    ASSERT_TRUE(write_test_movie(path, palette_movie(c.container, c.video, c.audio)));

    const MovieFacts facts = probe_movie(path);
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.container, c.read_as);
    EXPECT_EQ(facts.video_codec, c.video_decoder);
    EXPECT_EQ(facts.audio_codec, c.audio_decoder);
    EXPECT_EQ(facts.width, 64);
    EXPECT_EQ(facts.height, 48);
    EXPECT_EQ(facts.pictures, kPictures);
    EXPECT_EQ(facts.sample_frames, c.sample_frames);

    // The player's decoder gives the same sound at the mixer's rate, all of it.
    MovieStream stream(true);
    ASSERT_TRUE(stream.open(path));
    stream.start_at(0);
    std::vector<std::int16_t> sound(2 * 4096);
    std::int64_t heard = 0, loud = 0;
    for (std::size_t n; (n = stream.read_audio(sound.data(), 4096)) > 0;) {
      heard += static_cast<std::int64_t>(n);
      for (std::size_t i = 0; i < 2 * n; ++i) loud += std::abs(sound[i]) >= 6000;
    }
    EXPECT_EQ(heard, c.sample_frames);
    EXPECT_EQ(loud, c.loud_samples);

    // Through the player, at each picture's time, that picture shows.
    HeadlessPlatform platform;
    std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
    ASSERT_EQ(player->render_file(platform.files().engine_path(path).value()), kMovieOk);
    ASSERT_EQ(player->run(), kMovieOk);
    platform.clock().sleep(1000 / kFps / 2);
    for (int i = 0; i < kPictures; ++i) {
      MovieFrame f;
      ASSERT_TRUE(player->current_frame(f));
      ASSERT_EQ(f.width, 64);
      ASSERT_EQ(f.height, 48);
      EXPECT_EQ(nearest_colour(f.pixels[24 * 64 + 32]), i) << "picture " << i;
      platform.clock().sleep(1000 / kFps);
    }
    platform.clock().sleep(1000);
    EXPECT_EQ(player->wait_for_completion(0), kMovieOk);
  }
}

}  // namespace
}  // namespace kobu::platform

#pragma once
// Small movie files of known pictures and sound, for the tests and benchmarks of playback
// and for the demo game's movie.
#include <cstdint>
#include <string>
#include <vector>

namespace kobu::platform {

struct TestMovie {
  int width = 64, height = 48;
  int frames_per_second = 10;
  // One solid 0xRRGGBB colour per picture, in order.
  std::vector<std::uint32_t> colours;
  // Or whole pictures, width × height 0xRRGGBB pixels each with rows top-down; when there
  // are any they are the movie's pictures instead of the colours.
  std::vector<std::vector<std::uint32_t>> pictures;
  // Interleaved 16-bit samples of `channels` (1 or 2) at `sample_rate`; none for a silent
  // movie.
  std::vector<std::int16_t> samples;
  int sample_rate = 22050;
  int channels = 2;
  // FFmpeg's names of the file format and the encoders. The defaults are lossless (FFV1
  // pictures, PCM sound), so that every decoded pixel and sample is known; the others make
  // the files of the games' time (MJPEG, Windows Media Video in ASF, MPEG-1, ADPCM, MP3,
  // Windows Media Audio).
  std::string container = "avi";
  std::string video_codec = "ffv1";
  std::string audio_codec = "pcm_s16le";
};

// Writes `movie` to a disk path; false when it cannot (an encoder or format missing from
// the installed FFmpeg, or one that refuses the size, rate or sample format).
bool write_test_movie(const std::string& disk_path, const TestMovie& movie);

}  // namespace kobu::platform

#pragma once
// Small movie files of known pictures and sound, for the tests and benchmarks of playback.
#include <cstdint>
#include <string>
#include <vector>

namespace kobu::platform {

struct TestMovie {
  int width = 64, height = 48;
  int frames_per_second = 10;
  // One solid 0xRRGGBB colour per picture, in order.
  std::vector<std::uint32_t> colours;
  // Interleaved stereo 16-bit samples at `sample_rate`; none for a silent movie.
  std::vector<std::int16_t> samples;
  int sample_rate = 22050;
};

// Writes `movie` as an AVI file (disk path) with lossless pictures (FFV1) and PCM sound, so
// that every decoded pixel and sample is known; false when it cannot.
bool write_test_movie(const std::string& disk_path, const TestMovie& movie);

}  // namespace kobu::platform

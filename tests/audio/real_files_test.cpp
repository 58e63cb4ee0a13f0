// Sound files no one here made, mixed headless and compared with the same files decoded
// by libvorbisfile or read directly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/sound/rate_converter.h"
#include "tests/audio/sound_expectations.h"
#include "tests/audio/sound_rig.h"

namespace kobu::testing {
namespace {

// Plays a file once through a channel and returns everything mixed until it is over.
std::vector<std::int16_t> mix_file(const std::string& game_name, const std::string& bytes, std::uint32_t ms) {
  // The comparisons below go index by index from 0, so the mix has to begin with the file's first
  // frame. Hence a new rig for every file, and no advance before command 1284 has started the
  // channel that 1283 made.
  SoundRig rig;
  rig.file(game_name, bytes);
  const std::int32_t handle = rig.integer(1283, {game_name, 1});
  rig.call(1284, {handle, 0, 0, 0, 0});
  rig.advance(ms);
  EXPECT_EQ(rig.log(), "") << game_name;
  return rig.mixed();
}

// Frames that differ from the expected ones, and the largest difference.
struct Difference {
  std::size_t frames = 0;
  int largest = 0;
};
Difference compare(const std::vector<std::int16_t>& expected, const std::vector<std::int16_t>& mixed) {
  Difference d;
  // Stops at the end of the shorter vector, so a missing tail is not counted; the Ogg test
  // compares the lengths before it calls this.
  for (std::size_t i = 0; i < expected.size() && i < mixed.size(); ++i) {
    // The subtraction is done in int, so even -32768 against 32767 gives 65535 and does not wrap.
    const int diff = std::abs(expected[i] - mixed[i]);
    if (diff != 0) ++d.frames;
    d.largest = std::max(d.largest, diff);
  }
  return d;
}

TEST(RealSoundFiles, FreedesktopOggFilesMatchLibvorbisfile) {
  struct Case {
    const char* file;
    int channels;
    long rate;
  };
  // The rates lie below, at and above the output's 44100 Hz, with mono and stereo files among
  // them.
  const Case kCases[] = {
      {"bell.oga", 2, 44100},
      {"suspend-error.oga", 1, 44100},
      {"service-login.oga", 2, 22050},
      {"phone-outgoing-busy.oga", 1, 8000},
      {"camera-shutter.oga", 2, 96000},
      {"audio-channel-front-left.oga", 1, 48000},
  };
  const std::string folder = "/usr/share/sounds/freedesktop/stereo/";
  // Only the first file is looked for: if it is there, the whole set is taken to be installed.
  if (!std::filesystem::exists(folder + kCases[0].file)) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
  for (const Case& c : kCases) {
    const std::string bytes = read_file(folder + c.file);
    const DecodedOgg decoded = decode_ogg(bytes);
    ASSERT_EQ(decoded.channels, c.channels) << c.file;
    ASSERT_EQ(decoded.rate, c.rate) << c.file;
    const std::vector<std::int16_t> expected = expected_mix(decoded);
    // The mix is stereo, so half the vector's size is its frames: 88200 values are 44100 frames,
    // 1000 ms, and 500 ms more leave a tail to check for silence.
    const auto ms = static_cast<std::uint32_t>(expected.size() / 2 * 1000 / 44100 + 500);
    // The kind comes from the name: these play as Ogg Vorbis under a ".ogg" name.
    const std::vector<std::int16_t> mixed = mix_file("theme.ogg", bytes, ms);
    ASSERT_GT(mixed.size(), expected.size()) << c.file;
    const Difference d = compare(expected, mixed);
    EXPECT_EQ(d.frames, 0u) << c.file << ": largest difference " << d.largest;
    // The channel plays once, so after the last expected value there may be only zeros; a repeat
    // or leftover data would show here.
    EXPECT_TRUE(std::all_of(mixed.begin() + static_cast<std::ptrdiff_t>(expected.size()), mixed.end(),
                            [](std::int16_t v) { return v == 0; }))
        << c.file;
  }
}

TEST(RealSoundFiles, AlsaWaveFilesMatchTheirOwnSamples) {
  const std::string folder = "/usr/share/sounds/alsa/";
  if (!std::filesystem::exists(folder + "Front_Left.wav")) GTEST_SKIP() << "alsa-utils is not installed";
  for (const char* name : {"Front_Left.wav", "Noise.wav"}) {
    const std::string bytes = read_file(folder + name);
    const WaveSamples wave = read_wave16(bytes);
    ASSERT_EQ(wave.channels, 1) << name;
    ASSERT_EQ(wave.rate, 48000u) << name;
    // The mixer converts the buffer's 48000 Hz to the output's rate.
    std::vector<float> input(wave.samples.begin(), wave.samples.end());
    platform::RateConverter converter(48000, 44100, 1);
    std::vector<float> converted;
    converter.process(input.data(), input.size(), converted);
    // The flush appends to the same vector, so the converter's last frames are compared too.
    converter.flush(converted);
    std::vector<std::int16_t> expected;
    for (const float v : converted) {
      // Rounds to the nearest integer, then limits: 32767.6 becomes 32768 and is held at 32767.
      // The value is pushed twice because a mono file sounds the same on both sides.
      const auto s = static_cast<std::int16_t>(std::clamp(std::lrintf(v), -32768L, 32767L));
      expected.push_back(s);
      expected.push_back(s);
    }
    const auto ms = static_cast<std::uint32_t>(expected.size() / 2 * 1000 / 44100 + 500);
    const std::vector<std::int16_t> mixed = mix_file(name, bytes, ms);
    const Difference d = compare(expected, mixed);
    EXPECT_EQ(d.frames, 0u) << name << ": largest difference " << d.largest;
    // More than 44100 values are more than half a second of stereo, so an empty or very short
    // conversion cannot pass as a match.
    EXPECT_GT(expected.size(), 44100u) << name;
  }
}

}  // namespace
}  // namespace kobu::testing

// What the demo game sounds like, heard in its --audio-out recording along the keyboard's way
// through the story: each scene has its own music. The disc's tracks are decoded without loss
// and mixed at full volume, so they are found sample for sample; the MIDI melody is played by
// whichever General MIDI soundfont is installed, so it is recognised by its pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "examples/demo/demo_music.h"
#include "tests/e2e/demo_game.h"
#include "tests/support/sound_files.h"

namespace {

constexpr int kRate = kobu::demo::kRate;
constexpr int kRunForMs = 9000;

// A mono sound as the stereo mix holds it: the same sample on both sides.
std::vector<std::int16_t> on_both_sides(const std::vector<std::int16_t>& mono, std::size_t frames) {
  std::vector<std::int16_t> stereo;
  for (std::size_t i = 0; i < frames; ++i) stereo.insert(stereo.end(), {mono[i], mono[i]});
  return stereo;
}

// The frame at which `part` starts inside `all`, or -1.
long find_frames(const std::vector<std::int16_t>& all, const std::vector<std::int16_t>& part) {
  const auto at = std::search(all.begin(), all.end(), part.begin(), part.end());
  return at == all.end() ? -1 : static_cast<long>((at - all.begin()) / 2);
}

// The whole frequency with the most energy in a second of the mix from `frame` on, by the
// Goertzel filter in 1 Hz steps from 200 to 2000 Hz: the melody's range, two octaves around
// it, and above the pad's low strings.
int dominant_frequency(const std::vector<std::int16_t>& stereo, long frame) {
  int best = 0;
  double best_power = -1;
  for (int f = 200; f <= 2000; ++f) {
    const double k = 2 * std::cos(2 * kobu::demo::kPi * f / kRate);
    double s1 = 0, s2 = 0;
    for (long i = frame; i < frame + kRate; ++i) {
      const double x = stereo[2 * i] + stereo[2 * i + 1];
      const double s0 = x + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (power > best_power) best_power = power, best = f;
  }
  return best;
}

double energy(const std::vector<std::int16_t>& stereo, long from, long to) {
  double sum = 0;
  for (long i = 2 * from; i < 2 * to; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
  return sum;
}

TEST(DemoAudio, EachSceneHasItsOwnMusic) {
  kobu::testing::DemoRun demo;
  const kobu::testing::WaveSamples out = kobu::testing::read_wave16(demo.audio(kRunForMs, kobu::testing::kDemoKeys));
  ASSERT_EQ(out.channels, 2);
  ASSERT_EQ(out.rate, 44100u);
  // The recording holds the start-up's second too, and the run ends at the first frame's
  // wait past its time.
  const long frames = static_cast<long>(out.samples.size() / 2);
  EXPECT_GE(frames, (kRunForMs + 1000) * kRate / 1000);
  EXPECT_LT(frames, (kRunForMs + 1000 + 16) * kRate / 1000);

  // The title: the disc's first track from its first sample, until the click stops it.
  const std::vector<std::int16_t> title = kobu::demo::disc_track(1);
  const long title_at = find_frames(out.samples, on_both_sides(title, kRate / 2));
  ASSERT_GE(title_at, 0);
  long title_end = title_at;
  while (title_end < frames && out.samples[2 * title_end] == title[title_end - title_at] &&
         out.samples[2 * title_end + 1] == title[title_end - title_at])
    ++title_end;
  // The click at 2.51 s of input time stops it within a few frames.
  EXPECT_GE(title_end, 2510 * kRate / 1000);
  EXPECT_LT(title_end, 2560 * kRate / 1000);

  // The night: the melody's first note, a long E5, rings from the end of the wipe. A
  // soundfont's samples are tuned to a few cents, so the note is known to within a quarter of
  // a semitone (1.5 %), well apart from its neighbours a semitone away.
  const long night = title_end + 7 * kRate / 5;
  const double e5 = kobu::demo::key_frequency(kobu::demo::kMelody[0].key);
  EXPECT_NEAR(dominant_frequency(out.samples, night), e5, e5 * 0.015);

  // The ending: the disc's second track, after the movie's shimmer.
  const std::vector<std::int16_t> ending = kobu::demo::disc_track(2);
  const long ending_at = find_frames(out.samples, on_both_sides(ending, kRate));
  ASSERT_GT(ending_at, night + kRate);
  EXPECT_GT(energy(out.samples, ending_at - 2 * kRate, ending_at - kRate), 0);
}

}  // namespace

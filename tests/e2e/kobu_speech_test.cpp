// --speak heard in the demo's --audio-out: the same playthrough with and without it mixes
// the same sound but for the voice, and the voice starts when each line is there to read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/demo_game.h"
#include "tests/support/sound_files.h"

namespace kobu::testing {
namespace {

constexpr int kRunForMs = 12000;
// The game's clock starts after the first second of the run's sound: the start-up's.
constexpr long kStartUpFrames = 1012 * 441 / 10;

TEST(KobuSpeech, TheVoiceIsMixedIntoTheSoundWhereTheLinesAreRead) {
  const std::string input = std::string(kDemoKeys) + "10300 click left\n";
  DemoRun quiet, spoken;
  const WaveSamples without = read_wave16(quiet.audio(kRunForMs, input));
  const WaveSamples with = read_wave16(spoken.audio(kRunForMs, input, " --speak"));
  ASSERT_EQ(with.samples.size(), without.samples.size());

  // Nothing differs before the first lines (the title's, drawn at once at the start) are
  // read: 500 ms after they were drawn, at the next pass, and after the voice's own lead-in.
  long first = -1;
  for (std::size_t i = 0; i < with.samples.size() && first < 0; ++i)
    if (with.samples[i] != without.samples[i]) first = static_cast<long>(i / 2);
  EXPECT_EQ(first, 67209);

  // Every line of the log is heard: the voice is loud in the second after it was finished
  // (typed lines finish 500 ms after their last character, read as one with those that
  // finish beside them).
  std::istringstream log(spoken.text_log(kRunForMs, input));
  int lines = 0;
  for (std::string line; std::getline(log, line); ++lines) {
    const long drawn = kStartUpFrames + std::stol(line) * 441 / 10;
    int loudest = 0;
    for (long f = drawn; f < drawn + 2 * 44100 && 2 * f < static_cast<long>(with.samples.size()); ++f)
      loudest = std::max(loudest, std::abs(with.samples[2 * f] - without.samples[2 * f]));
    EXPECT_GE(loudest, 2000) << line;
  }
  EXPECT_EQ(lines, 11);
}

}  // namespace
}  // namespace kobu::testing

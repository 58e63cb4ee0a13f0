// --audio-out: a headless run writes everything it mixed as a WAVE file when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/e2e/kobu_runner.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::read_file;
using kobu::testing::TempDir;

TEST(KobuAudioOut, AHeadlessRunWritesWhatItMixed) {
  TempDir dir;
  dir.write("Game/save/.keep", "");
  dir.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/play_sound.o"));
  const std::vector<std::int16_t> tone(4410 * 2, 1234);
  dir.write("Game/tone.wav", kobu::testing::make_wave(1, 2, 44100, 16, kobu::testing::pcm16(tone)));
  const kobu::testing::KobuResult r = kobu::testing::run_kobu(
      "--headless --backend gdi --config-dir " + dir / "config" + " --audio-out " + dir / "out.wav " + dir / "Game");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(r.output, "");
  const kobu::testing::WaveSamples out = kobu::testing::read_wave16(read_file(dir / "out.wav"));
  EXPECT_EQ(out.channels, 2);
  EXPECT_EQ(out.rate, 44100u);
  // The tone once, whole, with silence around it; the run lasted more than its half second.
  const auto at = std::search(out.samples.begin(), out.samples.end(), tone.begin(), tone.end());
  ASSERT_NE(at, out.samples.end());
  EXPECT_TRUE(std::all_of(out.samples.begin(), at, [](std::int16_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(at + static_cast<std::ptrdiff_t>(tone.size()), out.samples.end(),
                          [](std::int16_t v) { return v == 0; }));
  EXPECT_GT(out.samples.size(), 44100u);
}

}  // namespace

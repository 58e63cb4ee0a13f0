#include "platform/speech/software_speech.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless_platform.h"
#include "platform/text/kana_readings.h"

namespace kobu::platform {
namespace {

// How far the end of the same text may fall from one reading to the next: 2 ms.
constexpr long kWaver = 88;

// The frame of the first sample that is not silence and of the last one that is clearly
// heard (the voice's last few samples fade in the lowest bits); both -1 in silence.
std::pair<long, long> sounding(const std::vector<std::int16_t>& samples) {
  long first = -1, last = -1;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0 && first < 0) first = static_cast<long>(i / 2);
    if (std::abs(samples[i]) >= 256) last = static_cast<long>(i / 2);
  }
  return {first, last};
}

// The synthesizer's voice wavers a little from one text to the next (its state carries
// over): where a voice starts comes out the same every time, where its last clearly heard
// sample falls within a few milliseconds.
TEST(SoftwareSpeech, AHeadlessVoiceSoundsFromTheMomentItIsAskedFor) {
  std::string error;
  std::unique_ptr<EspeakVoice> reference = EspeakVoice::open(error);
  ASSERT_TRUE(reference) << error;
  const auto [lead, end] = sounding(reference->synthesize("コンニチワ", "ja"));
  ASSERT_GT(end - lead, 44100 / 4);  // a quarter of a second at least

  HeadlessPlatform platform;
  platform.sound().set_recording(true);
  std::unique_ptr<Speech> speech = platform.create_speech(error);
  ASSERT_TRUE(speech) << error;
  platform.clock().advance_ms(1000);
  speech->say("コンニチワ", "ja");
  platform.clock().advance_ms(3000);
  const auto [first, last] = sounding(platform.sound().recorded());
  EXPECT_EQ(first, 44100 + lead);
  EXPECT_NEAR(last, 44100 + end, kWaver);
}

TEST(SoftwareSpeech, ANewTextCutsOffTheOneBeingReadAndStopSilencesIt) {
  std::string error;
  std::unique_ptr<EspeakVoice> reference = EspeakVoice::open(error);
  ASSERT_TRUE(reference) << error;
  const auto [lead, end] = sounding(reference->synthesize("two", "en"));

  HeadlessPlatform platform;
  platform.sound().set_recording(true);
  std::unique_ptr<Speech> speech = platform.create_speech(error);
  ASSERT_TRUE(speech) << error;
  speech->say("one, a long sentence that takes seconds to read", "en");
  platform.clock().advance_ms(200);
  const std::size_t cut = platform.sound().recorded().size() / 2;
  speech->say("two", "en");
  platform.clock().advance_ms(2000);
  const std::vector<std::int16_t>& all = platform.sound().recorded();
  const std::vector<std::int16_t> after(all.begin() + static_cast<std::ptrdiff_t>(2 * cut), all.end());
  EXPECT_EQ(cut, 200u * 441 / 10);
  const auto [first, last] = sounding(after);
  EXPECT_EQ(first, lead);
  EXPECT_NEAR(last, end, kWaver);

  speech->say("three, read to be stopped", "en");
  platform.clock().advance_ms(100);
  speech->stop();
  const std::size_t stopped_at = platform.sound().recorded().size();
  platform.clock().advance_ms(500);
  const std::vector<std::int16_t> stopped(platform.sound().recorded().begin() + static_cast<std::ptrdiff_t>(stopped_at),
                                          platform.sound().recorded().end());
  EXPECT_EQ(stopped.size(), 2u * 500 * 441 / 10);
  EXPECT_EQ(sounding(stopped), std::make_pair(-1L, -1L));
}

TEST(KanaReadings, WordsAreReadAsTheyArePronounced) {
  std::string error;
  std::unique_ptr<KanaReadings> readings = KanaReadings::open(error);
  ASSERT_TRUE(readings) << error;
  const struct {
    const char* text;
    const char* read;
  } kCases[] = {
      {"今夜は星がよく見えるね。", "コンヤワホシガヨクミエルネ。"},
      {"― おしまい ―", "― オシマイ ―"},
      {"結末1回", "ケツマツ1カイ"},
      {"Mio", "Mio"},
  };
  for (const auto& c : kCases) EXPECT_EQ(readings->read(c.text), c.read) << c.text;
}

}  // namespace
}  // namespace kobu::platform

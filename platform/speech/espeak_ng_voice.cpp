#include "platform/speech/espeak_ng_voice.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>

#include "platform/sound/rate_converter.h"
#include "platform/sound/sound_mixer.h"

namespace kobu::platform {
namespace {

// The library's one synthesizer: started with the first voice and kept until the program
// ends (the library cannot be started again once ended), used by one synthesis at a time.
// This mirrors the library's own process-wide state.
struct Synthesizer {
  std::mutex mutex;
  bool started = false;
  int rate = 0;
};

Synthesizer& synthesizer() {
  static Synthesizer s;
  return s;
}

// The library hands each synthesis's samples to this, with the synthesis's own buffer.
int take_samples(short* samples, int count, espeak_EVENT* events) {
  if (!samples || count <= 0 || !events) return 0;
  auto* out = static_cast<std::vector<short>*>(events->user_data);
  if (out) out->insert(out->end(), samples, samples + count);
  return 0;
}

}  // namespace

std::unique_ptr<EspeakNgVoice> EspeakNgVoice::open(std::string& error) {
  Synthesizer& s = synthesizer();
  std::lock_guard lock(s.mutex);
  if (!s.started) {
    s.rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (s.rate <= 0) {
      error = "eSpeak NG cannot start (is espeak-ng-data installed?)";
      return nullptr;
    }
    espeak_SetSynthCallback(take_samples);
    s.started = true;
  }
  return std::unique_ptr<EspeakNgVoice>(new EspeakNgVoice);
}

std::vector<std::int16_t> EspeakNgVoice::synthesize(std::string_view utf8, std::string_view language) {
  std::vector<short> mono;
  int rate = 0;
  {
    Synthesizer& s = synthesizer();
    std::lock_guard lock(s.mutex);
    rate = s.rate;
    if (espeak_SetVoiceByName(std::string(language).c_str()) != EE_OK) return {};
    const std::string text(utf8);
    // Synchronous output: the samples have all been handed over when this returns.
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &mono);
  }
  if (mono.empty()) return {};
  // To the mixer's rate, then the same on both sides.
  std::vector<float> in(mono.size()), out;
  std::transform(mono.begin(), mono.end(), in.begin(), [](short v) { return v / 32768.0f; });
  RateConverter converter(rate, kMixRate, 1);
  if (!converter.valid()) return {};
  converter.process(in.data(), in.size(), out);
  converter.flush(out);
  std::vector<std::int16_t> stereo(out.size() * 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float v = std::clamp(out[i] * 32768.0f, -32768.0f, 32767.0f);
    stereo[2 * i] = stereo[2 * i + 1] = static_cast<std::int16_t>(std::lrint(v));
  }
  return stereo;
}

}  // namespace kobu::platform

// The module's entry point: the only symbol the program looks up.
extern "C" __attribute__((visibility("default"))) kobu::platform::EspeakVoice* kobu_espeak_voice_open_v1(
    std::string& error) {
  return kobu::platform::EspeakNgVoice::open(error).release();
}

static_assert(std::is_same_v<decltype(&kobu_espeak_voice_open_v1), kobu::platform::EspeakVoice::Open>);

#pragma once
// What the runtime should mix for a decoded file: the unity-gain (or other gain)
// conversion of each frame, mono on both sides, at 44100 Hz after rate conversion.
#include <cstdint>
#include <vector>

#include "audio/sample_conversion.h"
#include "platform/sound/rate_converter.h"
#include "tests/support/sound_files.h"

namespace kobu::testing {

inline std::int16_t converted(float v, std::int32_t gain) {
  return gain == 1 ? audio::unity_gain_sample(v) : audio::gain_sample(v, gain);
}

// Left and right interleaved, as the channel writes them into its buffer.
inline std::vector<std::int16_t> expected_mix(const DecodedOgg& d, std::int32_t gain = 1) {
  const unsigned ch = d.channels == 2 ? 2 : 1;
  const std::size_t frames = d.samples.empty() ? 0 : d.samples[0].size();
  std::vector<float> interleaved(frames * ch);
  for (std::size_t i = 0; i < frames; ++i)
    for (unsigned c = 0; c < ch; ++c) interleaved[i * ch + c] = d.samples[c][i];
  if (d.rate != 44100) {
    platform::RateConverter converter(static_cast<double>(d.rate), 44100.0, ch);
    std::vector<float> out;
    converter.process(interleaved.data(), frames, out);
    converter.flush(out);
    interleaved = out;
  }
  std::vector<std::int16_t> mix;
  for (std::size_t i = 0; i < interleaved.size() / ch; ++i) {
    mix.push_back(converted(interleaved[i * ch], gain));
    mix.push_back(converted(interleaved[i * ch + ch - 1], gain));
  }
  return mix;
}

}  // namespace kobu::testing

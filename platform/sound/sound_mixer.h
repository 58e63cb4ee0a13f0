#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/mix_source.h"

namespace kobu::platform {

inline constexpr std::uint32_t kMixRate = 44100;
inline constexpr std::uint32_t kMixChannels = 2;

// The one mixer of both platforms: sums its sources into 44100 Hz 16-bit stereo,
// saturating, each source line scaled by its own setting and the master line's. Its lock is
// the one lock of the sound output: the sources' own state is kept under it too, so that a
// mixing pass sees every source whole.
class SoundMixer {
 public:
  std::mutex& lock() { return mutex_; }

  void add(MixSource& source);
  void remove(MixSource& source);
  // The next `frames` frames of the output, left and right interleaved.
  void mix(std::int16_t* out, std::size_t frames);
  // True while no source is there to mix: the output is silence.
  bool idle();

  MixLineSetting line_setting(MixLine line);
  void set_line_setting(MixLine line, MixLineSetting setting);

 private:
  std::mutex mutex_;
  std::vector<MixSource*> sources_;
  std::array<MixLineSetting, kMixLines> lines_{};
  // One sum per source line.
  std::array<std::vector<std::int32_t>, kMixLines> sums_;
};

}  // namespace kobu::platform

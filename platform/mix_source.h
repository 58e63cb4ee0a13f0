#pragma once
#include <cstddef>
#include <cstdint>

namespace kobu::platform {

// Anything the mixer sums into the output: a secondary buffer, and later music synthesis,
// disc tracks and movie sound.
class MixSource {
 public:
  virtual ~MixSource() = default;
  // Adds the next `frames` frames of 44100 Hz stereo (left, right; 16-bit scale) to `sum`.
  // Called by the mixer with its lock held.
  virtual void mix_into(std::int32_t* sum, std::size_t frames) = 0;
};

}  // namespace kobu::platform

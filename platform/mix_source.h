#pragma once
#include <cstddef>
#include <cstdint>

namespace kobu::platform {

// The mixer's lines: the master line and the source lines under it, whose volumes and mute
// switches scale what their sources give.
enum class MixLine : int { Master = 0, Wave = 1, Synthesizer = 2, CompactDisc = 3 };
inline constexpr int kMixLines = 4;
inline constexpr std::uint32_t kMixVolumeMax = 65535;

// The volume control and mute switch of one mixer line; a new line is at full volume.
struct MixLineSetting {
  std::uint32_t volume = kMixVolumeMax;  // 0 … 65535, linear
  bool mute = false;
  friend bool operator==(const MixLineSetting&, const MixLineSetting&) = default;
};

// Anything the mixer sums into the output: a secondary buffer, music synthesis, disc
// tracks and movie sound.
class MixSource {
 public:
  virtual ~MixSource() = default;
  // Adds the next `frames` frames of 44100 Hz stereo (left, right; 16-bit scale) to `sum`.
  // Called by the mixer with its lock held.
  virtual void mix_into(std::int32_t* sum, std::size_t frames) = 0;
  // The source line it plays through.
  virtual MixLine line() const { return MixLine::Wave; }
};

}  // namespace kobu::platform

#pragma once
#include <cstdint>
#include <optional>

#include "platform/sound.h"

namespace kobu::audio {

struct WaveLayout {
  platform::WaveFormat format;  // the 18-byte record as stored
  std::int32_t pcm_start = 0, pcm_end = 0;
};

// The first "fmt " anywhere in the file, its record 8 bytes on, and the first "data" at or
// after the record, whose payload starts 8 bytes after the tag. Nothing when either is
// missing; a payload said to run past the end of the file ends with the file.
std::optional<WaveLayout> find_wave_layout(const std::uint8_t* data, std::int32_t size);

}  // namespace kobu::audio

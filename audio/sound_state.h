#pragma once
// The sound channels' part of a save state, read on its own before anything changes: each
// slot's file, decoder position, volume, pan and play flags, its buffer's bytes and play
// cursor, and when its streaming thread next polls.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sound.h"

namespace kobu::audio {

// A buffer as the mixer plays it.
struct BufferRecord {
  std::vector<std::uint8_t> memory;
  std::uint32_t position = 0;
  std::uint32_t status = 0;  // DSBSTATUS_PLAYING, DSBSTATUS_LOOPING
  std::int32_t volume = 0, pan = 0;
  // A rate other than the output's: what its converter holds.
  platform::ConversionState conversion;
};

struct ChannelRecord {
  std::string file_name;
  bool has_data = false;
  std::int32_t gain = 1, kind = 0, loop = 0, priority = 0, volume = 0, pan = 0;
  std::int32_t start_ms = -1, length_ms = -1, read_pos = 0, pcm_start = 0, pcm_end = 0;
  std::int32_t next_fill = 0, last_filled = -1;
  platform::WaveFormat format;
  std::vector<std::pair<std::int32_t, std::int32_t>> ogg_fills;
  std::optional<BufferRecord> buffer;
  // The streaming thread runs, and polls next after this many milliseconds.
  bool streaming = false;
  std::uint32_t poll_in_ms = 0;
};

struct SoundSnapshot {
  std::int32_t sound_state = 0;
  std::array<std::optional<ChannelRecord>, 32> channels;
  std::optional<ChannelRecord> bgm;
  std::optional<BufferRecord> raw;
};

}  // namespace kobu::audio

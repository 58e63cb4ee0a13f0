#pragma once
// One loaded sound: the whole file, its streaming buffer and thread, and its decoder.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "platform/sound.h"

namespace kobu::audio {

class OggState;
struct OggStateDeleter {
  void operator()(OggState* state) const;
};

enum SoundKind : std::int32_t { kWavePcm = 0, kWaveOther = 1, kOggVorbis = 2 };

inline constexpr std::size_t kFileNameBytes = 328;

// The main thread makes, plays, stops and frees a channel. While its streaming thread runs,
// that thread alone touches the decoder state, read_pos, next_fill, last_filled and the
// buffer's contents; the fields both threads read are atomic, and the buffer pointer
// (which the thread replaces when it rebuilds a lost buffer) is changed and read by the
// main thread under buffer_mutex.
struct SoundChannel {
  std::unique_ptr<std::uint8_t[]> data;  // the whole file; null when loading failed
  std::int32_t size = 0;
  std::unique_ptr<platform::SoundBuffer> buffer;
  std::atomic<std::int32_t> start_ms{-1};
  std::atomic<std::int32_t> length_ms{-1};
  std::atomic<std::int32_t> priority{0};
  std::int32_t read_pos = 0;
  std::int32_t kind = kWavePcm;
  std::array<char, kFileNameBytes> file_name{};
  std::int32_t pcm_start = 0, pcm_end = 0;
  platform::WaveFormat format;  // the buffer's format, kept for rebuilding it
  std::thread thread;
  std::unique_ptr<platform::PollTimer> timer;
  std::atomic<std::int32_t> running{1};
  std::int32_t next_fill = 0;
  std::unique_ptr<OggState, OggStateDeleter> ogg;
  std::int32_t loop = 0;
  std::int32_t gain = 1;
  std::int32_t last_filled = -1;
  // The Ogg sections decoded since the file was loaded, as runs of (loop flag, count): a
  // save state brings the decoder back by decoding them again.
  std::vector<std::pair<std::int32_t, std::int32_t>> ogg_fills;

  // The volume and pan last given, which a rebuilt buffer takes again.
  std::mutex buffer_mutex;
  std::int32_t volume = 0, pan = 0;

  // The shares of the memory budget of `data` and of the streaming buffer while it exists
  // (main thread only).
  base::MemoryCharge data_charge;
  base::MemoryCharge buffer_charge;
};

}  // namespace kobu::audio

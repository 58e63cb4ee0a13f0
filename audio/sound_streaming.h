#pragma once
// The streaming of a file channel: one looping buffer of 16 sections of 32768 bytes, kept
// filled ahead of the play cursor by a thread of the channel that polls every 100 ms.
#include <cstdint>

#include "audio/sound_channel.h"
#include "audio/sound_output.h"
#include "base/diagnostics.h"

namespace kobu::audio {

inline constexpr std::uint32_t kSectionBytes = 32768;
inline constexpr std::uint32_t kSections = 16;
inline constexpr std::uint32_t kStreamBufferBytes = kSectionBytes * kSections;
// Pan, volume, position notification and global focus.
inline constexpr std::uint32_t kStreamBufferFlags = 0x81C0;
inline constexpr std::uint32_t kPollMs = 100;
inline constexpr std::uint32_t kLostWaitMs = 1000;

// What a streaming thread works with besides its channel.
struct StreamServices {
  SoundOutput& output;
  base::Diagnostics& log;
};

// Fills section k with the next bytes of the sound; true when the data ended in it without
// looping. Nothing when k was the section filled last or the lock fails.
bool fill_section(SoundChannel& channel, StreamServices& services, std::uint32_t k);

// The thread procedure: fills the buffer, plays it looping and refills every section the
// play cursor has left, until `running` is cleared; a lost buffer is waited for, restored
// and made anew. With `resume_after_ms`, the buffer is already filled and playing (a
// thread paused, or restored from a save state): the thread first waits that long, then
// polls as before.
void stream_thread(SoundChannel& channel, StreamServices services, std::uint32_t resume_after_ms = 0);

// The description of a file channel's buffer in the channel's format.
platform::BufferDescription stream_buffer_description(const SoundChannel& channel);

}  // namespace kobu::audio

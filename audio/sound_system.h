#pragma once
// The sound channels scripts make from WAVE and Ogg Vorbis files: the 32-slot table, the
// background music and the raw-sample buffer, over the device they open on first use.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/sound_channel.h"
#include "audio/sound_output.h"
#include "audio/sound_state.h"
#include "base/state_bytes.h"
#include "base/diagnostics.h"
#include "base/host_state.h"
#include "data/resources.h"
#include "platform/dialogs.h"
#include "platform/sound.h"

namespace kobu::audio {

inline constexpr std::int32_t kChannelSlots = 32;

class SoundSystem {
 public:
  // Sound files, streaming buffers and the raw-sample buffer are charged to `budget`
  // (null: unbounded).
  SoundSystem(platform::Sound& sound, platform::Dialogs& dialogs, base::HostState& state,
              base::Diagnostics& diagnostics, data::Resources& resources, base::MemoryBudget* budget = nullptr);
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  SoundOutput& output() { return output_; }
  void sound_open_device() { output_.sound_open_device(); }

  // A new channel for the file (CP932 name, at most 327 bytes kept), its data loaded and,
  // for Ogg Vorbis, its headers read; inert when the file cannot be loaded. Null when the
  // memory budget cannot take the file: it is not read, and no channel can be made of it.
  std::unique_ptr<SoundChannel> channel_load(std::string_view file_name, std::int32_t gain);
  // A channel without data (a file argument that was not a string).
  static std::unique_ptr<SoundChannel> inert_channel(std::int32_t gain);
  // Mode 0 plays once, 2 only sets the pan and volume of a playing channel, any other
  // mode loops. A channel that plays already is stopped first, so that two threads never
  // share its decoder. A streaming buffer the memory budget cannot take fails as the
  // device's does when it runs out of memory ("buffer(2) DSERR_OUTOFMEMORY").
  void channel_play(SoundChannel& channel, std::int32_t priority, std::int32_t volume, std::int32_t pan,
                    std::int32_t mode);
  // Stops the buffer, ends the streaming thread (it wakes at once) and releases the buffer;
  // the data and the decoder position are kept.
  void channel_stop(SoundChannel& channel);
  void channel_free(std::unique_ptr<SoundChannel> channel);
  std::int32_t channel_remaining_ms(const SoundChannel& channel);

  // The table: the lowest free slot, or nothing when all 32 are taken.
  std::optional<std::int32_t> lowest_free_slot() const;
  void put(std::int32_t handle, std::unique_ptr<SoundChannel> channel);
  // The channel of a handle; null outside 0 … 31 or for an empty slot.
  SoundChannel* channel_at(std::int32_t handle);
  void delete_channel(std::int32_t handle);
  // Every slot freed (the release at shutdown).
  void release_channels();

  // Frees the background music; with a file name, plays a new one (gain 1), which stays
  // silent when the memory budget cannot take it.
  void bgm_set(std::optional<std::string_view> file_name, std::int32_t priority, std::int32_t volume,
               std::int32_t pan, std::int32_t mode);
  SoundChannel* bgm() { return bgm_.get(); }

  // Little-endian 16-bit mono samples at 22050 Hz in a static buffer of their own, which
  // replaces the previous one; nothing plays when the memory budget cannot take it.
  void raw_play(const std::vector<std::uint8_t>& samples, std::int32_t priority, std::int32_t volume,
                std::int32_t pan, bool loop);
  platform::SoundBuffer* raw_buffer() { return raw_buffer_.get(); }

  // Frees the background music and the raw-sample buffer, releases the device; sound_state 0.
  void sound_shutdown();

  // A save state's part (sound_state.cpp): every slot, the background music, the raw-sample
  // buffer and whether the device is open. Each streaming thread is paused while its
  // channel is read and goes on at the same poll.
  void save_state(base::StateWriter& out);
  // Reads a part into `out` without changing anything; false when it cannot be read.
  static bool read_state(base::StateReader& in, SoundSnapshot& out);
  // Every channel replaced by the snapshot's, each at the very sample it had reached.
  void restore_state(const SoundSnapshot& snapshot);

 private:
  ChannelRecord record_of(SoundChannel& channel);
  std::unique_ptr<SoundChannel> channel_from(const ChannelRecord& record);
  bool restore_buffer(const BufferRecord& record, const platform::BufferDescription& description,
                      std::unique_ptr<platform::SoundBuffer>& buffer, base::MemoryCharge& charge);
  void start_stream(SoundChannel& channel, std::uint32_t resume_after_ms);

  bool prepare_wave(SoundChannel& channel);

  SoundOutput output_;
  base::Diagnostics& diagnostics_;
  data::Resources& resources_;
  base::HostState& state_;
  base::MemoryBudget* budget_;
  base::MemoryCharge raw_charge_;
  std::array<std::unique_ptr<SoundChannel>, kChannelSlots> channels_;
  std::unique_ptr<SoundChannel> bgm_;
  std::unique_ptr<platform::SoundBuffer> raw_buffer_;
};

// A name holding ".ogg" (lower case, anywhere) is Ogg Vorbis; any other is WAVE.
bool is_ogg_name(std::string_view file_name);

}  // namespace kobu::audio

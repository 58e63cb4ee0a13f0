/*
 * Loads sound files into channels and plays a channel through a looping buffer that a thread of
 * its own keeps filled; raw samples go into a single static buffer instead. channel_load reads the
 * file and readies an Ogg Vorbis decoder, channel_play settles the format, makes the buffer and
 * starts the thread, and channel_stop ends the thread before the buffer goes. The caller and the
 * thread share the channel: buffer_mutex guards the buffer pointer, `running` tells the thread to
 * end and the timer wakes it. Buffers are released before the device they were made on.
 */
#include "audio/sound_system.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "audio/ogg_vorbis.h"
#include "audio/sound_streaming.h"
#include "audio/wave_layout.h"
#include "platform/text/text_encoding.h"

namespace kobu::audio {
namespace {

// Used for Ogg Vorbis whatever the file's own rate and channels: 2 channels of 16 bits are 4 bytes
// a frame, and 44100 × 4 = 176400 bytes per second.
constexpr platform::WaveFormat kOggBufferFormat{platform::WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
constexpr platform::WaveFormat kRawFormat{platform::WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};

// The values are stored under the same lock that rebuild_buffer holds while it swaps the buffer
// and applies them, so a change made during a swap is not lost. Without a buffer they are only
// stored.
void set_pan_and_volume(SoundChannel& c, std::int32_t volume, std::int32_t pan) {
  std::lock_guard lock(c.buffer_mutex);
  c.volume = volume;
  c.pan = pan;
  if (!c.buffer) return;
  c.buffer->set_pan(pan);
  c.buffer->set_volume(volume);
}

// The buffer pointer changes on the streaming thread when a lost buffer is made again.
bool has_buffer(SoundChannel& c) {
  std::lock_guard lock(c.buffer_mutex);
  return c.buffer != nullptr;
}

}  // namespace

bool is_ogg_name(std::string_view file_name) { return file_name.find(".ogg") != std::string_view::npos; }

SoundSystem::SoundSystem(platform::Sound& sound, platform::Dialogs& dialogs, base::HostState& state,
                         base::Diagnostics& diagnostics, data::Resources& resources, base::MemoryBudget* budget)
    : output_(sound, dialogs, state),
      diagnostics_(diagnostics),
      resources_(resources),
      state_(state),
      budget_(budget) {}

// The slots go first, since their buffers belong to the device that sound_shutdown releases.
SoundSystem::~SoundSystem() {
  release_channels();
  sound_shutdown();
}

std::unique_ptr<SoundChannel> SoundSystem::inert_channel(std::int32_t gain) {
  auto c = std::make_unique<SoundChannel>();
  c->gain = gain;
  return c;
}

std::unique_ptr<SoundChannel> SoundSystem::channel_load(std::string_view file_name, std::int32_t gain) {
  std::unique_ptr<SoundChannel> c = inert_channel(gain);
  // The shortened name is the one loaded and tested, so an ".ogg" beyond the cut does not count
  // and the file is treated as WAVE.
  const std::size_t kept = std::min(file_name.size(), kFileNameBytes - 1);
  std::memcpy(c->file_name.data(), file_name.data(), kept);
  const std::string_view name(c->file_name.data(), kept);
  c->kind = is_ogg_name(name) ? kOggVorbis : kWavePcm;
  std::unique_ptr<std::uint8_t[]> data;
  base::MemoryCharge charge;
  const std::int64_t size = resources_.load_resource(name, data, budget_, charge);
  if (size == data::kOverBudget) return nullptr;
  // Sizes are 32-bit fields: a larger file is as good as missing.
  if (size < 1 || size > 0x7FFFFFFF) return c;
  c->data = std::move(data);
  c->data_charge = std::move(charge);
  c->size = static_cast<std::int32_t>(size);
  c->read_pos = 0;
  if (c->kind == kOggVorbis) {
    // Without readable headers the channel stays but loses its data, and channel_play then returns
    // without making a buffer.
    if (!ogg_read_headers(*c, diagnostics_)) {
      ogg_release(*c);
      c->data.reset();
      c->size = 0;
      c->length_ms = -1;
      return c;
    }
    ogg_start_decoder(*c, diagnostics_);
  }
  return c;
}

bool SoundSystem::prepare_wave(SoundChannel& c) {
  const std::optional<WaveLayout> layout = find_wave_layout(c.data.get(), c.size);
  if (!layout) return false;
  c.pcm_start = layout->pcm_start;
  c.pcm_end = layout->pcm_end;
  c.format = layout->format;
  // The kind is taken from the file's own format tag, so this must come before the tag is
  // overwritten. fill_section writes nothing for kWaveOther.
  c.kind = layout->format.format_tag == platform::WAVE_FORMAT_PCM ? kWavePcm : kWaveOther;
  c.format.format_tag = platform::WAVE_FORMAT_PCM;
  // A format without a byte rate has no length to give.
  const std::uint32_t rate = layout->format.avg_bytes_per_sec;
  // Size over byte rate: 441000 bytes at 44100 bytes per second are 10000 ms. The product is taken
  // in 64 bits, because from 4294968 bytes on it no longer fits in 32.
  c.length_ms = rate == 0 ? -1
                          : static_cast<std::int32_t>(static_cast<std::uint64_t>(c.size) * 1000u / rate);
  // The first play starts at the sound itself, not at the file's header bytes.
  if (c.read_pos < c.pcm_start) c.read_pos = c.pcm_start;
  return true;
}

void SoundSystem::channel_play(SoundChannel& c, std::int32_t priority, std::int32_t volume, std::int32_t pan,
                               std::int32_t mode) {
  // Mode 2 leaves the thread, the loop setting and the position alone, and starts nothing on a
  // channel that is not playing.
  if (mode == 2) {
    if (output_.ready()) set_pan_and_volume(c, volume, pan);
    return;
  }
  if (has_buffer(c)) channel_stop(c);
  c.loop = mode != 0 ? 1 : 0;
  // Only the untried state 0 opens the device; after −1 it is not tried again here.
  if (state_.sound_state == 0) output_.sound_open_device();
  if (!output_.ready() || !c.data) return;
  if (c.kind == kOggVorbis) c.format = kOggBufferFormat;
  else if (!prepare_wave(c)) return;
  c.priority = priority;
  const char* const context = c.kind == kOggVorbis ? "buffer(1) " : "buffer(2) ";
  const std::string what = platform::sjis("サウンド「") + c.file_name.data() + platform::sjis("」の再生バッファ");
  // Held locally until the buffer exists, so the channel's own charge is untouched when creation
  // fails.
  std::optional<base::MemoryCharge> charge = base::charge_to(budget_, kStreamBufferBytes, what);
  if (!charge) return output_.report(context, platform::DSERR_OUTOFMEMORY);
  std::unique_ptr<platform::SoundBuffer> made;
  const platform::SoundResult r = output_.create_buffer(stream_buffer_description(c), made);
  if (r != platform::DS_OK) return output_.report(context, r);
  c.buffer_charge = std::move(*charge);
  // The thread starts playback once section 0 is filled, so sections 1 to 15 must already hold
  // silence in case the cursor gets there first.
  platform::LockedRegion region;
  if (made->lock(0, kStreamBufferBytes, region, platform::DSBLOCK_ENTIREBUFFER) == platform::DS_OK) {
    // Silence of the buffer's format: a WAVE of another format (µ-law, say) plays its 8-bit
    // buffer as it was made, nothing ever written into it.
    SectionWriter(region.part1, region.bytes1, region.part2, region.bytes2)
        .silence_from(0, platform::silence_byte(c.format));
    made->unlock(region);
  }
  {
    std::lock_guard lock(c.buffer_mutex);
    c.buffer = std::move(made);
  }
  // A new buffer has no section filled yet.
  c.last_filled = -1;
  // By now the format, loop setting, priority, buffer and last_filled are in place, as the thread
  // uses them at once. The 0 asks for a fresh start: fill from section 0 and take the start time
  // now.
  start_stream(c, 0);
  set_pan_and_volume(c, volume, pan);
}

// `running` and the timer are set before the thread exists, because it checks the one and sleeps
// on the other. The channel is passed by reference and must outlive the thread. An earlier thread
// must have been joined, since assigning over a joinable std::thread ends the program.
void SoundSystem::start_stream(SoundChannel& c, std::uint32_t resume_after_ms) {
  c.running = 1;
  c.timer = output_.sound().create_poll_timer();
  c.thread = std::thread(stream_thread, std::ref(c), StreamServices{output_, diagnostics_}, resume_after_ms);
}

void SoundSystem::channel_stop(SoundChannel& c) {
  {
    // The lock is let go before the join below: the thread takes the same mutex in rebuild_buffer,
    // and holding it here could leave both waiting for each other.
    std::lock_guard lock(c.buffer_mutex);
    if (!c.buffer) return;
    c.buffer->stop();
  }
  // Cleared before the timer is cancelled, so that the woken thread sees it and returns.
  c.running = 0;
  if (c.timer) c.timer->cancel();
  if (c.thread.joinable()) c.thread.join();
  c.timer.reset();
  std::lock_guard lock(c.buffer_mutex);
  c.buffer.reset();
  c.buffer_charge.release();
}

void SoundSystem::channel_free(std::unique_ptr<SoundChannel> c) {
  if (!c) return;
  // The thread has to be over before the decoder and the data it reads from are released.
  channel_stop(*c);
  if (c->data) {
    if (c->kind == kOggVorbis) ogg_release(*c);
    c->data.reset();
  }
}

// Before the first play the full length is returned, or −1 when it is unknown. Afterwards, a
// length of 5000 started at 20000 leaves 3000 when the clock shows 22000, and 0 from 25000 on. The
// sum is taken in 64 bits, so that it cannot overflow.
std::int32_t SoundSystem::channel_remaining_ms(const SoundChannel& c) {
  const std::int32_t start = c.start_ms;
  const std::int32_t length = c.length_ms;
  if (start < 0) return length;
  const std::int64_t left = std::int64_t{length} + start - diagnostics_.clock_ms();
  return left < 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(left, 0x7FFFFFFF));
}

std::optional<std::int32_t> SoundSystem::lowest_free_slot() const {
  for (std::int32_t i = 0; i < kChannelSlots; ++i)
    if (!channels_[static_cast<std::size_t>(i)]) return i;
  return std::nullopt;
}

// The slot's former channel is stopped and freed before the new one moves in.
void SoundSystem::put(std::int32_t handle, std::unique_ptr<SoundChannel> channel) {
  if (handle < 0 || handle >= kChannelSlots) return;
  channel_free(std::move(channels_[static_cast<std::size_t>(handle)]));
  channels_[static_cast<std::size_t>(handle)] = std::move(channel);
}

// The slot keeps ownership; the pointer holds only until the slot is deleted or filled again.
SoundChannel* SoundSystem::channel_at(std::int32_t handle) {
  if (handle < 0 || handle >= kChannelSlots) return nullptr;
  return channels_[static_cast<std::size_t>(handle)].get();
}

void SoundSystem::delete_channel(std::int32_t handle) {
  if (handle < 0 || handle >= kChannelSlots) return;
  channel_free(std::move(channels_[static_cast<std::size_t>(handle)]));
}

void SoundSystem::release_channels() {
  for (std::int32_t i = 0; i < kChannelSlots; ++i) delete_channel(i);
}

// The old music is freed first even when no new name is given, which is how music is ended.
void SoundSystem::bgm_set(std::optional<std::string_view> file_name, std::int32_t priority, std::int32_t volume,
                          std::int32_t pan, std::int32_t mode) {
  channel_free(std::move(bgm_));
  if (!file_name) return;
  bgm_ = channel_load(*file_name, 1);
  // A file the budget cannot take leaves background music that plays nothing.
  if (!bgm_) bgm_ = inert_channel(1);
  channel_play(*bgm_, priority, volume, pan, mode);
}

void SoundSystem::raw_play(const std::vector<std::uint8_t>& samples, std::int32_t priority, std::int32_t volume,
                           std::int32_t pan, bool loop) {
  if (state_.sound_state == 0) output_.sound_open_device();
  if (!output_.ready()) return;
  // The previous buffer and its charge go before the new charge is asked for, so the two do not
  // count together; if the new one fails, nothing is left playing.
  raw_buffer_.reset();
  raw_charge_.release();
  platform::BufferDescription d;
  d.flags = platform::DSBCAPS_STATIC | platform::DSBCAPS_CTRLPAN | platform::DSBCAPS_CTRLVOLUME;
  d.buffer_bytes = static_cast<std::uint32_t>(std::min<std::size_t>(samples.size(), 0xFFFFFFFFu));
  d.format = &kRawFormat;
  std::optional<base::MemoryCharge> charge =
      base::charge_to(budget_, d.buffer_bytes, platform::sjis("サンプル再生バッファ"));
  if (!charge) return;
  if (output_.create_buffer(d, raw_buffer_) != platform::DS_OK) {
    raw_buffer_.reset();
    return;
  }
  raw_charge_ = std::move(*charge);
  platform::LockedRegion region;
  if (raw_buffer_->lock(0, d.buffer_bytes, region, platform::DSBLOCK_ENTIREBUFFER) == platform::DS_OK) {
    SectionWriter out(region.part1, region.bytes1, region.part2, region.bytes2);
    out.copy_in(0, samples.data(), out.size());
    raw_buffer_->unlock(region);
  }
  raw_buffer_->set_pan(pan);
  raw_buffer_->set_volume(volume);
  raw_buffer_->play(static_cast<std::uint32_t>(priority), loop ? platform::DSBPLAY_LOOPING : 0);
}

// The device goes last, after the buffers made on it. Slot channels are not touched here; the
// destructor frees them beforehand with release_channels.
void SoundSystem::sound_shutdown() {
  channel_free(std::move(bgm_));
  raw_buffer_.reset();
  raw_charge_.release();
  output_.release_device();
}

}  // namespace kobu::audio

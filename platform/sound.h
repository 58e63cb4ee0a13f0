#pragma once
// The sound services: a DirectSound-like device with a primary buffer and secondary
// buffers of any PCM format, all mixed by our own mixer into 44100 Hz 16-bit stereo, and
// the polling timer the streaming threads pace themselves with.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/mix_source.h"
#include "platform/window_system.h"

namespace kobu::platform {

// Result of every device call: DS_OK or one of the DSERR_ codes. The numbers are ours;
// only the names mean anything outside this layer.
using SoundResult = std::int32_t;
inline constexpr SoundResult DS_OK = 0;
inline constexpr SoundResult DSERR_GENERIC = -1;
inline constexpr SoundResult DSERR_UNSUPPORTED = -2;
inline constexpr SoundResult DSERR_NOAGGREGATION = -3;
inline constexpr SoundResult DSERR_INVALIDPARAM = -4;
inline constexpr SoundResult DSERR_OUTOFMEMORY = -5;
inline constexpr SoundResult DSERR_ALLOCATED = -6;
inline constexpr SoundResult DSERR_CONTROLUNAVAIL = -7;
inline constexpr SoundResult DSERR_INVALIDCALL = -8;
inline constexpr SoundResult DSERR_PRIOLEVELNEEDED = -9;
inline constexpr SoundResult DSERR_BADFORMAT = -10;
inline constexpr SoundResult DSERR_NODRIVER = -11;
inline constexpr SoundResult DSERR_ALREADYINITIALIZED = -12;
inline constexpr SoundResult DSERR_BUFFERLOST = -13;
inline constexpr SoundResult DSERR_OTHERAPPHASPRIO = -14;
inline constexpr SoundResult DSERR_UNINITIALIZED = -15;

// "DSERR_BUFFERLOST" and so on; "UNKNOWN" for any other code (DS_OK included).
std::string_view sound_result_name(SoundResult result);

// Cooperative levels.
inline constexpr std::uint32_t DSSCL_NORMAL = 1;
inline constexpr std::uint32_t DSSCL_PRIORITY = 2;
inline constexpr std::uint32_t DSSCL_EXCLUSIVE = 3;
inline constexpr std::uint32_t DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
inline constexpr std::uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr std::uint32_t DSBCAPS_STATIC = 0x2;
inline constexpr std::uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr std::uint32_t DSBCAPS_CTRLPAN = 0x40;
inline constexpr std::uint32_t DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr std::uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
inline constexpr std::uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;

// Play flags, buffer status bits and lock flags.
inline constexpr std::uint32_t DSBPLAY_LOOPING = 0x1;
inline constexpr std::uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr std::uint32_t DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr std::uint32_t DSBSTATUS_LOOPING = 0x4;
inline constexpr std::uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
inline constexpr std::uint32_t DSBLOCK_ENTIREBUFFER = 0x2;

// Volume in hundredths of a decibel (0 full, −10000 silence); pan −10000 (left) … 10000.
inline constexpr std::int32_t DSBVOLUME_MAX = 0;
inline constexpr std::int32_t DSBVOLUME_MIN = -10000;
inline constexpr std::int32_t DSBPAN_LEFT = -10000;
inline constexpr std::int32_t DSBPAN_RIGHT = 10000;

// Buffer sizes a secondary buffer may have.
inline constexpr std::uint32_t DSBSIZE_MIN = 4;
inline constexpr std::uint32_t DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// The wave format record as stored in WAVE files (18 bytes there).
struct WaveFormat {
  std::uint16_t format_tag = WAVE_FORMAT_PCM;
  std::uint16_t channels = 2;
  std::uint32_t samples_per_sec = 44100;
  std::uint32_t avg_bytes_per_sec = 176400;
  std::uint16_t block_align = 4;
  std::uint16_t bits_per_sample = 16;
  std::uint16_t extra_size = 0;
};

// The byte a buffer of this format is silent with: 8-bit PCM is unsigned, with its middle
// at 0x80 (a buffer of zeros would sit at the loudest negative value); 16-bit PCM is signed.
inline std::uint8_t silence_byte(const WaveFormat& format) { return format.bits_per_sample == 8 ? 0x80 : 0x00; }

struct BufferDescription {
  std::uint32_t flags = 0;
  std::uint32_t buffer_bytes = 0;  // 0 for the primary buffer
  const WaveFormat* format = nullptr;  // none for the primary buffer
};

// A locked region: one part, or two when it runs over the end of the buffer. The pointers
// stay valid until the region is unlocked.
struct LockedRegion {
  std::uint8_t* part1 = nullptr;
  std::uint32_t bytes1 = 0;
  std::uint8_t* part2 = nullptr;
  std::uint32_t bytes2 = 0;
};

// What a buffer whose rate is not the output's holds between its memory and the output,
// for a save state: the converted sound not mixed yet, the last input frames it converted
// (its filter's history, interleaved) and the frames in and out since its converter began.
struct ConversionState {
  bool active = false;
  bool draining = false;  // a buffer played once has ended; the filter's tail still plays
  std::vector<float> pending, history;
  std::uint64_t frames_in = 0, frames_out = 0;
};

// A primary or secondary buffer. Every call may come from any thread. Destroying the
// object releases the buffer.
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  // Primary buffer only: the format the device mixes for.
  virtual SoundResult set_format(const WaveFormat& format) = 0;
  virtual SoundResult get_format(WaveFormat& format) = 0;
  // `bytes` from `offset` (or from the write cursor, or the whole buffer, by the flags).
  virtual SoundResult lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region, std::uint32_t flags) = 0;
  // Hands back a region lock gave, with the bytes written into each part.
  virtual SoundResult unlock(const LockedRegion& region) = 0;
  virtual SoundResult get_current_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) = 0;
  virtual SoundResult set_current_position(std::uint32_t play_cursor) = 0;
  virtual SoundResult play(std::uint32_t priority, std::uint32_t flags) = 0;
  virtual SoundResult stop() = 0;
  virtual SoundResult get_status(std::uint32_t& status) = 0;
  virtual SoundResult set_volume(std::int32_t volume) = 0;
  virtual SoundResult get_volume(std::int32_t& volume) = 0;
  virtual SoundResult set_pan(std::int32_t pan) = 0;
  virtual SoundResult get_pan(std::int32_t& pan) = 0;
  // Gives a lost buffer its memory back (its contents are gone); DSERR_BUFFERLOST while
  // the device is still taken.
  virtual SoundResult restore() = 0;
  // The conversion state, and one given back to a buffer that plays (after play()): its
  // converter is made anew, fed the history and its output dropped up to where the
  // pending sound ends, so that it goes on with the sample that came next.
  virtual void conversion_state(ConversionState& out) { out = {}; }
  virtual void restore_conversion(const ConversionState& /*state*/) {}
};

// The device. Destroying it releases it; its buffers must be gone first.
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual SoundResult set_cooperative_level(WindowHandle window, std::uint32_t level) = 0;
  virtual SoundResult create_buffer(const BufferDescription& description, std::unique_ptr<SoundBuffer>& buffer) = 0;
};

// The waits of a streaming thread. sleep() returns when the time has passed or once
// cancel() has been called (then at once, for every later sleep too).
class PollTimer {
 public:
  virtual ~PollTimer() = default;
  virtual void sleep(std::uint32_t ms) = 0;
  virtual void cancel() = 0;
};

class Sound {
 public:
  virtual ~Sound() = default;
  // The device on the default output; DSERR_NODRIVER when there is none.
  virtual SoundResult create_device(std::unique_ptr<SoundDevice>& device) = 0;
  // Made by the thread that starts a streaming thread, before it starts it, and destroyed
  // after joining it.
  virtual std::unique_ptr<PollTimer> create_poll_timer() = 0;
  // Other sound joins the same output (music synthesis, disc tracks, movies): a source is
  // mixed from the call until it is removed, and must outlive that.
  virtual void add_source(MixSource& source) = 0;
  virtual void remove_source(MixSource& source) = 0;
  // The mixer's line controls (master, wave, synthesizer, CD); false when the output has
  // no mixer.
  virtual bool mix_line(MixLine /*line*/, MixLineSetting& /*setting*/) { return false; }
  virtual bool set_mix_line(MixLine /*line*/, const MixLineSetting& /*setting*/) { return false; }
};

}  // namespace kobu::platform

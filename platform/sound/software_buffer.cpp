/*
 * Plays sample memory into a 32-bit stereo sum, applying Q16 gains for volume and pan. Frames at
 * the output's rate go straight from memory_ through mix_direct(); others go through
 * read_frames(), a RateConverter, converted_ and add_frames(). The public calls change the cursor,
 * flags and gains under the mixer's lock, which mix_into() and lose() do not take themselves.
 * play() must come before restore_conversion(), as it makes the converter whose stream is then
 * rebuilt from a saved history.
 */
#include "platform/sound/software_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/sound/software_sound.h"
#include "platform/sound/sound_mixer.h"

namespace kobu::platform {
namespace {

constexpr std::uint32_t kMinFrequency = 100;
constexpr std::uint32_t kMaxFrequency = 200000;
// Input frames a converter takes at a time.
constexpr std::size_t kConverterChunk = 1024;
// Input frames of history kept for a save state: more than the converter's filter spans.
constexpr std::size_t kHistoryFrames = 4096;

}  // namespace

// The value is in hundredths of a decibel of amplitude, so the exponent is value / 2000: −600
// gives 65536 × 10^−0.3, about 32846. Values above 0 count as 0, and DSBVOLUME_MIN or less is
// exact silence.
std::int32_t attenuation_gain(std::int32_t hundredths_db) {
  if (hundredths_db <= DSBVOLUME_MIN) return 0;
  if (hundredths_db >= 0) return 65536;
  return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, hundredths_db / 2000.0)));
}

// Pan takes away from one side and leaves the other: volume −600 with pan 1000 gives the left
// −1600 and the right −600. A sum at or below DSBVOLUME_MIN mutes that side.
void volume_pan_gains(std::int32_t volume, std::int32_t pan, std::int32_t& left, std::int32_t& right) {
  left = attenuation_gain(volume + (pan > 0 ? -pan : 0));
  right = attenuation_gain(volume + (pan < 0 ? pan : 0));
}

// Channels and sample size are checked before the block size, which must match them exactly:
// 16-bit stereo needs 4. The mixing code steps by block_align and reads samples by their size, so
// a mismatch would read the wrong bytes.
bool playable_format(const WaveFormat& f) {
  if (f.format_tag != WAVE_FORMAT_PCM) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bits_per_sample != 8 && f.bits_per_sample != 16) return false;
  if (f.block_align != f.channels * f.bits_per_sample / 8) return false;
  return f.samples_per_sec >= kMinFrequency && f.samples_per_sec <= kMaxFrequency;
}

// A secondary buffer needs d.format set, with a block_align other than zero, as it is read and
// divided by here. A primary buffer gets neither memory nor input space.
SoftwareBuffer::SoftwareBuffer(SoftwareSound& sound, std::shared_ptr<SoftwareDeviceState> device,
                               const BufferDescription& d)
    : sound_(sound), device_(std::move(device)), primary_((d.flags & DSBCAPS_PRIMARYBUFFER) != 0), flags_(d.flags) {
  if (primary_) {
    // The device starts at 22050 Hz 8-bit stereo; what is mixed is always the output's format.
    format_ = WaveFormat{WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
    return;
  }
  format_ = *d.format;
  memory_.assign(d.buffer_bytes, silence_byte(format_));
  // A trailing part of a block is not played: 1003 bytes in blocks of 4 leave 1000 usable. lock()
  // still works on all of memory_.
  usable_bytes_ = d.buffer_bytes - d.buffer_bytes % format_.block_align;
  input_.resize(kConverterChunk * format_.channels);
}

SoftwareBuffer::~SoftwareBuffer() {
  if (!primary_) sound_.mixer().remove(*this);
  std::lock_guard guard(sound_.mixer().lock());
  auto& list = sound_.buffers_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

SoundResult SoftwareBuffer::set_format(const WaveFormat& format) {
  std::lock_guard guard(sound_.mixer().lock());
  if (!primary_) return DSERR_INVALIDCALL;
  if (device_->cooperative_level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  if (!playable_format(format)) return DSERR_BADFORMAT;
  format_ = format;
  return DS_OK;
}

SoundResult SoftwareBuffer::get_format(WaveFormat& format) {
  std::lock_guard guard(sound_.mixer().lock());
  format = format_;
  return DS_OK;
}

// About 10 ms ahead of the play cursor: what the mixer may already have taken.
std::uint32_t SoftwareBuffer::write_lead() const {
  // At 22050 Hz this is 221 frames, or 884 bytes for 4-byte blocks. The added frame keeps the lead
  // above zero at any rate.
  const std::uint32_t frames = format_.samples_per_sec / 100 + 1;
  return frames * format_.block_align;
}

SoundResult SoftwareBuffer::lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& region,
                                 std::uint32_t flags) {
  std::lock_guard guard(sound_.mixer().lock());
  region = {};
  if (primary_) return DSERR_PRIOLEVELNEEDED;
  if (lost_) return DSERR_BUFFERLOST;
  const std::uint32_t size = static_cast<std::uint32_t>(memory_.size());
  if (flags & DSBLOCK_ENTIREBUFFER) {
    offset = 0;
    bytes = size;
  } else if (flags & DSBLOCK_FROMWRITECURSOR) {
    offset = playing_ ? (position_ + write_lead()) % size : position_;
  }
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // The region may run past the end and go on at the start: 300 bytes at offset 900 of a 1000-byte
  // buffer become 100 bytes at 900 and 200 at 0. Both parts lie in one staging block, which locks_
  // owns until unlock().
  Staging s;
  s.offset = offset;
  s.bytes1 = std::min(bytes, size - offset);
  s.bytes2 = bytes - s.bytes1;
  s.bytes = std::make_unique<std::uint8_t[]>(bytes);
  std::memcpy(s.bytes.get(), memory_.data() + offset, s.bytes1);
  if (s.bytes2 > 0) std::memcpy(s.bytes.get() + s.bytes1, memory_.data(), s.bytes2);
  region.part1 = s.bytes.get();
  region.bytes1 = s.bytes1;
  region.part2 = s.bytes2 > 0 ? s.bytes.get() + s.bytes1 : nullptr;
  region.bytes2 = s.bytes2;
  locks_.push_back(std::move(s));
  return DS_OK;
}

SoundResult SoftwareBuffer::unlock(const LockedRegion& region) {
  std::lock_guard guard(sound_.mixer().lock());
  // A lock is recognised by the address of its first part, so the caller must hand back the same
  // pointer. part2 serves only as a flag below; the bytes come from the staging copy.
  auto it = std::find_if(locks_.begin(), locks_.end(),
                         [&](const Staging& s) { return region.part1 != nullptr && s.bytes.get() == region.part1; });
  if (it == locks_.end()) return DSERR_INVALIDPARAM;
  // Only the bytes said to be written are taken, never more than were locked. A buffer
  // lost meanwhile keeps nothing.
  if (!lost_) {
    std::memcpy(memory_.data() + it->offset, it->bytes.get(), std::min(region.bytes1, it->bytes1));
    if (region.part2 != nullptr) std::memcpy(memory_.data(), it->bytes.get() + it->bytes1, std::min(region.bytes2, it->bytes2));
  }
  // Frees the staging block, so the region's pointers are dead from here on. That also happens for
  // a lost buffer, which still gets DS_OK.
  locks_.erase(it);
  return DS_OK;
}

SoundResult SoftwareBuffer::get_current_position(std::uint32_t* play_cursor, std::uint32_t* write_cursor) {
  std::lock_guard guard(sound_.mixer().lock());
  if (lost_) return DSERR_BUFFERLOST;
  if (primary_) {
    if (play_cursor) *play_cursor = 0;
    if (write_cursor) *write_cursor = 0;
    return DS_OK;
  }
  if (play_cursor) *play_cursor = position_;
  if (write_cursor)
    *write_cursor = playing_ ? static_cast<std::uint32_t>((position_ + write_lead()) % memory_.size()) : position_;
  return DS_OK;
}

SoundResult SoftwareBuffer::set_current_position(std::uint32_t play_cursor) {
  std::lock_guard guard(sound_.mixer().lock());
  if (primary_) return DSERR_INVALIDCALL;
  if (lost_) return DSERR_BUFFERLOST;
  if (play_cursor >= memory_.size()) return DSERR_INVALIDPARAM;
  // Rounded down to a whole block, 1003 to 1000 for 4-byte blocks, so that reading starts on a
  // frame and not inside one.
  position_ = play_cursor - play_cursor % format_.block_align;
  return DS_OK;
}

SoundResult SoftwareBuffer::play(std::uint32_t priority, std::uint32_t flags) {
  std::lock_guard guard(sound_.mixer().lock());
  if (lost_) return DSERR_BUFFERLOST;
  if (primary_) return DS_OK;  // the output runs whenever a device is open
  // Only a start from rest gets a new converter with empty history and counters. A second play()
  // on a running buffer changes just looping and priority, and its sound goes on unbroken. At
  // kMixRate converter_ stays null, which sends mix_into() to mix_direct().
  if (!playing_ && format_.samples_per_sec != kMixRate) {
    converter_ = std::make_unique<RateConverter>(format_.samples_per_sec, kMixRate, format_.channels);
    converted_.clear();
    converted_pos_ = 0;
    draining_ = false;
    history_.clear();
    frames_in_ = frames_out_ = discard_ = 0;
  }
  playing_ = true;
  looping_ = (flags & DSBPLAY_LOOPING) != 0;
  priority_ = priority;
  return DS_OK;
}

SoundResult SoftwareBuffer::stop() {
  std::lock_guard guard(sound_.mixer().lock());
  // position_ is left alone, so a later play() goes on from here, with a new converter if one is
  // needed.
  playing_ = false;
  // A stopped buffer is silent at once: what the converter still held is dropped.
  draining_ = false;
  converted_.clear();
  converted_pos_ = 0;
  return DS_OK;
}

SoundResult SoftwareBuffer::get_status(std::uint32_t& status) {
  std::lock_guard guard(sound_.mixer().lock());
  status = 0;
  if (lost_) status |= DSBSTATUS_BUFFERLOST;
  if (playing_) status |= DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

SoundResult SoftwareBuffer::set_volume(std::int32_t volume) {
  std::lock_guard guard(sound_.mixer().lock());
  if (!primary_ && !(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  volume_ = volume;
  volume_pan_gains(volume_, pan_, gain_left_, gain_right_);
  return DS_OK;
}

SoundResult SoftwareBuffer::get_volume(std::int32_t& volume) {
  std::lock_guard guard(sound_.mixer().lock());
  if (!primary_ && !(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  volume = volume_;
  return DS_OK;
}

SoundResult SoftwareBuffer::set_pan(std::int32_t pan) {
  std::lock_guard guard(sound_.mixer().lock());
  if (!primary_ && !(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  pan_ = pan;
  volume_pan_gains(volume_, pan_, gain_left_, gain_right_);
  return DS_OK;
}

SoundResult SoftwareBuffer::get_pan(std::int32_t& pan) {
  std::lock_guard guard(sound_.mixer().lock());
  if (!primary_ && !(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  pan = pan_;
  return DS_OK;
}

SoundResult SoftwareBuffer::restore() {
  std::lock_guard guard(sound_.mixer().lock());
  if (!lost_) return DS_OK;
  // While the output is still taken the buffer stays lost. Once restored it is silent, stopped and
  // at the start, so the caller has to write its samples again.
  if (sound_.output_taken_) return DSERR_BUFFERLOST;
  lost_ = false;
  std::fill(memory_.begin(), memory_.end(), silence_byte(format_));
  position_ = 0;
  return DS_OK;
}

void SoftwareBuffer::lose() {
  lost_ = true;
  playing_ = false;
  draining_ = false;
  converted_.clear();
  converted_pos_ = 0;
}

std::size_t SoftwareBuffer::read_frames(float* out, std::size_t max_frames) {
  const std::uint32_t block = format_.block_align;
  const unsigned channels = format_.channels;
  const bool eight_bit = format_.bits_per_sample == 8;
  std::size_t n = 0;
  while (n < max_frames && playing_) {
    // The end is noticed at the next read, not at the last frame: with max_frames 1024, a
    // 1024-frame buffer gives all its frames and is still playing, then the following call returns
    // 0 and stops it.
    if (position_ + block > usable_bytes_) {
      position_ = 0;
      if (!looping_ || usable_bytes_ == 0) {
        // The end of a buffer played once: it stops and its cursor goes back to the start.
        playing_ = false;
        break;
      }
    }
    const std::uint8_t* p = memory_.data() + position_;
    for (unsigned c = 0; c < channels; ++c) {
      if (eight_bit) {
        out[n * channels + c] = static_cast<float>((static_cast<int>(p[c]) - 128) * 256);
      } else {
        out[n * channels + c] = static_cast<float>(static_cast<std::int16_t>(p[2 * c] | (p[2 * c + 1] << 8)));
      }
    }
    position_ += block;
    ++n;
  }
  return n;
}

void SoftwareBuffer::add_frames(std::int32_t* sum, const float* frames, std::size_t count) const {
  const bool mono = format_.channels == 1;
  for (std::size_t i = 0; i < count; ++i) {
    const float l = mono ? frames[i] : frames[2 * i];
    const float r = mono ? frames[i] : frames[2 * i + 1];
    // The converter's filter can overshoot the 16-bit range, so samples are rounded and clamped
    // before the gain. The sum itself is not clamped here, which leaves room for other sources to
    // add to it.
    const auto left = static_cast<std::int64_t>(std::clamp(std::lrintf(l), -32768L, 32767L));
    const auto right = static_cast<std::int64_t>(std::clamp(std::lrintf(r), -32768L, 32767L));
    sum[2 * i] += static_cast<std::int32_t>((left * gain_left_) >> 16);
    sum[2 * i + 1] += static_cast<std::int32_t>((right * gain_right_) >> 16);
  }
}

namespace {

// A sample of the buffer at 16-bit scale.
template <bool kEightBit>
inline std::int32_t sample_at(const std::uint8_t* p) {
  if constexpr (kEightBit) return (static_cast<std::int32_t>(p[0]) - 128) * 256;
  else return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

// One run of frames of one layout, in integers. At most 32768 × 65536: the products fit
// 32 bits.
template <bool kEightBit, bool kStereo, bool kUnity>
void add_run(std::int32_t* out, const std::uint8_t* p, std::size_t frames, std::int32_t gl, std::int32_t gr) {
  constexpr std::uint32_t kBlock = (kEightBit ? 1 : 2) * (kStereo ? 2 : 1);
  for (std::size_t i = 0; i < frames; ++i, p += kBlock, out += 2) {
    const std::int32_t l = sample_at<kEightBit>(p);
    const std::int32_t r = kStereo ? sample_at<kEightBit>(p + kBlock / 2) : l;
    if constexpr (kUnity) {
      out[0] += l;
      out[1] += r;
    } else {
      out[0] += (l * gl) >> 16;
      out[1] += (r * gr) >> 16;
    }
  }
}

template <bool kEightBit, bool kStereo>
void add_run(std::int32_t* out, const std::uint8_t* p, std::size_t frames, std::int32_t gl, std::int32_t gr) {
  if (gl == 65536 && gr == 65536) add_run<kEightBit, kStereo, true>(out, p, frames, gl, gr);
  else add_run<kEightBit, kStereo, false>(out, p, frames, gl, gr);
}

}  // namespace

// The output's own rate: whole runs of frames straight from memory.
void SoftwareBuffer::mix_direct(std::int32_t* sum, std::size_t frames) {
  const std::uint32_t block = format_.block_align;
  const bool eight_bit = format_.bits_per_sample == 8;
  const bool stereo = format_.channels == 2;
  std::size_t done = 0;
  while (done < frames && playing_) {
    if (position_ + block > usable_bytes_) {
      position_ = 0;
      if (!looping_ || usable_bytes_ == 0) {
        playing_ = false;
        break;
      }
    }
    // A run ends at the buffer's end or the request's, whichever is nearer. With 1000 usable
    // bytes, blocks of 4 and the cursor at 960, a request for 64 frames takes 10; a looping buffer
    // then takes 54 from the start, another stops.
    const std::size_t run = std::min<std::size_t>(frames - done, (usable_bytes_ - position_) / block);
    const std::uint8_t* p = memory_.data() + position_;
    std::int32_t* out = sum + 2 * done;
    if (eight_bit) {
      if (stereo) add_run<true, true>(out, p, run, gain_left_, gain_right_);
      else add_run<true, false>(out, p, run, gain_left_, gain_right_);
    } else {
      if (stereo) add_run<false, true>(out, p, run, gain_left_, gain_right_);
      else add_run<false, false>(out, p, run, gain_left_, gain_right_);
    }
    position_ += static_cast<std::uint32_t>(run) * block;
    done += run;
  }
}

void SoftwareBuffer::mix_into(std::int32_t* sum, std::size_t frames) {
  if (primary_ || lost_) return;
  const unsigned channels = format_.channels;
  std::size_t done = 0;
  if (!converter_) {
    mix_direct(sum, frames);
    return;
  }
  if (!converter_->valid()) return;
  while (done < frames) {
    // Each pass takes the first of three that applies: mix what is already converted, flush the
    // tail of an ended buffer, or convert another chunk. Output beyond this request stays in
    // converted_ for the next call.
    const std::size_t ready = converted_.size() / channels - converted_pos_;
    if (ready > 0) {
      const std::size_t n = std::min(ready, frames - done);
      add_frames(sum + 2 * done, converted_.data() + converted_pos_ * channels, n);
      converted_pos_ += n;
      done += n;
      continue;
    }
    converted_.clear();
    converted_pos_ = 0;
    if (!playing_) {
      // With draining_ off there is nothing left to play, and the rest of `sum` stays as it was.
      if (!draining_) return;
      const std::size_t before = converted_.size();
      converter_->flush(converted_);
      note_converted(nullptr, 0, before);
      draining_ = false;
      if (converted_.empty()) return;
      continue;
    }
    const std::size_t n = read_frames(input_.data(), kConverterChunk);
    const std::size_t before = converted_.size();
    converter_->process(input_.data(), n, converted_);
    note_converted(input_.data(), n, before);
    if (!playing_) draining_ = true;
  }
}

void SoftwareBuffer::note_converted(const float* in, std::size_t frames, std::size_t before) {
  const unsigned channels = format_.channels;
  frames_in_ += frames;
  if (frames > 0) {
    history_.insert(history_.end(), in, in + frames * channels);
    // Trimmed in steps, not at every chunk.
    if (history_.size() > 2 * kHistoryFrames * channels)
      history_.erase(history_.begin(), history_.end() - static_cast<std::ptrdiff_t>(kHistoryFrames * channels));
  }
  const std::size_t made = (converted_.size() - before) / channels;
  frames_out_ += made;
  // After a restore the first output repeats what was already given. With 300 frames to discard
  // and 200 made, all 200 go and 100 stay owed; only samples after `before` are cut, so pending
  // ones survive.
  const auto dropped = static_cast<std::size_t>(std::min<std::uint64_t>(discard_, made));
  if (dropped == 0) return;
  converted_.erase(converted_.begin() + static_cast<std::ptrdiff_t>(before),
                   converted_.begin() + static_cast<std::ptrdiff_t>(before + dropped * channels));
  discard_ -= dropped;
}

void SoftwareBuffer::conversion_state(ConversionState& out) {
  std::lock_guard guard(sound_.mixer().lock());
  out = {};
  if (!converter_) return;
  const unsigned channels = format_.channels;
  out.active = true;
  out.draining = draining_;
  out.pending.assign(converted_.begin() + static_cast<std::ptrdiff_t>(converted_pos_ * channels), converted_.end());
  // The history starts at an input frame whose output begins on a whole output frame, so
  // that a new converter fed from there lands on the same phase.
  std::uint64_t kept = std::min<std::uint64_t>({history_.size() / channels, kHistoryFrames, frames_in_});
  const std::uint64_t rate = format_.samples_per_sec;
  // Euclid's algorithm leaves the greatest common divisor of the rates in `a`. rate / a is then
  // the smallest number of input frames that makes a whole number of output frames.
  std::uint64_t a = rate, b = kMixRate;
  while (b != 0) a = std::exchange(b, a % b);
  const std::uint64_t step = rate / a;
  const std::uint64_t off = (frames_in_ - kept) % step;
  // Moves the start forward to a multiple of `step`. With step 160, 10000 frames in and 4096 kept,
  // the start is 5904, 144 past a multiple; keeping 4080 moves it to 5920, which is 37 × 160. Too
  // short a history is given up.
  if (off != 0) kept = kept >= step - off ? kept - (step - off) : 0;
  if ((frames_in_ - kept) % step != 0) kept = 0;
  out.history.assign(history_.end() - static_cast<std::ptrdiff_t>(kept * channels), history_.end());
  out.frames_in = frames_in_;
  out.frames_out = frames_out_;
}

void SoftwareBuffer::restore_conversion(const ConversionState& s) {
  std::lock_guard guard(sound_.mixer().lock());
  if (!s.active || !converter_ || primary_) return;
  const unsigned channels = format_.channels;
  const std::uint64_t kept = s.history.size() / channels;
  if (kept > s.frames_in) return;
  converter_ = std::make_unique<RateConverter>(format_.samples_per_sec, kMixRate, channels);
  draining_ = s.draining;
  history_ = s.history;
  // Counting goes back to where the history starts, because note_converted() adds the kept frames
  // again: 10000 in with 4080 kept starts at 5920.
  frames_in_ = s.frames_in - kept;
  // The new converter's first output is the old one's output frame `from`.
  const std::uint64_t from = frames_in_ * kMixRate / format_.samples_per_sec;
  frames_out_ = from;
  // Output the old converter had already given must not be heard twice. From 48000 to 44100 Hz,
  // input frame 5920 is output frame 5439; if 9000 had been given, 3561 are dropped.
  discard_ = s.frames_out > from ? s.frames_out - from : 0;
  history_.clear();
  converted_ = s.pending;
  converted_pos_ = 0;
  // The saved pending frames come first and the new converter's output is appended after them, so
  // `before` keeps the discard off them.
  const std::size_t before = converted_.size();
  converter_->process(s.history.data(), static_cast<std::size_t>(kept), converted_);
  note_converted(s.history.data(), static_cast<std::size_t>(kept), before);
}

}  // namespace kobu::platform

/*
 * Plays a run of audio files into the mixer's sum, decoding inside mix_into as samples are needed.
 * Each pass takes converted stereo samples from ready_; when they run out, decode_more reads
 * another block, and a file with nothing left gives way to open_next. The next_ index moves past a
 * file even when it fails to open, so playback goes on with the one after it. close_file resets
 * what belongs to one file, while halt also drops the queue and the fade.
 */
#include "platform/sound/disc_player.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/sound/sound_mixer.h"

namespace kobu::platform {
namespace {

constexpr std::size_t kDecodeFrames = 4096;

SNDFILE* as_file(void* f) { return static_cast<SNDFILE*>(f); }

}  // namespace

DiscPlayer::DiscPlayer() = default;
DiscPlayer::~DiscPlayer() { halt(); }

bool DiscPlayer::start(std::vector<std::string> disk_paths, std::uint64_t skip_ms) {
  halt();
  queue_ = std::move(disk_paths);
  next_ = 0;
  restart_count();
  if (open_next(skip_ms)) return true;
  queue_.clear();
  return false;
}

void DiscPlayer::halt() {
  close_file();
  queue_.clear();
  next_ = 0;
  fading_ = false;
  faded_ = 0;
}

void DiscPlayer::fade_out() {
  if (!file_ || fading_) return;
  fading_ = true;
  faded_ = 0;
}

void DiscPlayer::close_file() {
  if (file_) sf_close(as_file(file_));
  file_ = nullptr;
  converter_.reset();
  ready_.clear();
  ready_at_ = 0;
  ended_ = false;
}

bool DiscPlayer::open_next(std::uint64_t skip_ms) {
  close_file();
  while (next_ < queue_.size()) {
    SF_INFO info{};
    SNDFILE* f = sf_open(queue_[next_++].c_str(), SFM_READ, &info);
    if (!f) continue;
    if (info.channels <= 0 || info.samplerate <= 0) {
      sf_close(f);
      continue;
    }
    file_ = f;
    channels_ = static_cast<unsigned>(info.channels);
    if (static_cast<std::uint32_t>(info.samplerate) != kMixRate)
      converter_ = std::make_unique<RateConverter>(info.samplerate, kMixRate, 2);
    // The seek counts in the file's own frames, before rate conversion: 1500 ms at 48000 Hz is
    // frame 72000.
    if (skip_ms > 0) sf_seek(f, static_cast<sf_count_t>(skip_ms * static_cast<std::uint64_t>(info.samplerate) / 1000), SEEK_SET);
    return true;
  }
  return false;
}

bool DiscPlayer::decode_more() {
  ready_.erase(ready_.begin(), ready_.begin() + static_cast<std::ptrdiff_t>(ready_at_));
  ready_at_ = 0;
  input_.resize(kDecodeFrames * channels_);
  if (ended_) return false;
  const sf_count_t got = sf_readf_float(as_file(file_), input_.data(), kDecodeFrames);
  if (got <= 0) {
    ended_ = true;
    // The flush may add samples to ready_ although this returns false, so mix_into looks at ready_
    // again before it leaves the file. With ended_ set, a later call returns before a second
    // flush.
    if (converter_) converter_->flush(ready_);
    return false;
  }
  // Mono plays on both sides; of more channels, the first two are left and right.
  stereo_.resize(static_cast<std::size_t>(got) * 2);
  for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
    stereo_[2 * i] = input_[i * channels_];
    stereo_[2 * i + 1] = input_[i * channels_ + (channels_ > 1 ? 1 : 0)];
  }
  if (converter_)
    converter_->process(stereo_.data(), static_cast<std::size_t>(got), ready_);
  else
    ready_.insert(ready_.end(), stereo_.begin(), stereo_.end());
  return true;
}

void DiscPlayer::mix_into(std::int32_t* sum, std::size_t frames) {
  std::size_t done = 0;
  // Never goes past the end of the fade, which keeps the weight below above zero.
  if (fading_) frames = std::min(frames, kFadeFrames - faded_);
  while (file_ && done < frames) {
    if (ready_at_ >= ready_.size()) {
      if (decode_more() || ready_at_ < ready_.size()) continue;
      // A fade ends with the file; otherwise on to the next file, or the end of playback.
      if (fading_) return halt();
      if (!open_next(0)) {
        halt();
        // Called after halt, so that a handler which calls start again does not have its new queue
        // wiped; the state must not be touched afterwards.
        ended();
        return;
      }
      continue;
    }
    const std::size_t n = std::min(frames - done, (ready_.size() - ready_at_) / 2);
    for (std::size_t i = 0; i < n * 2; ++i) {
      // Clamped to the 16-bit range, the largest fade product is 32767 * 441 = 14450247, which
      // fits 32 bits.
      auto v = static_cast<std::int32_t>(std::lrint(std::clamp(ready_[ready_at_ + i], -1.0f, 1.0f) * 32767.0f));
      // Frame k of a fade is weighted (kFadeFrames - k) / kFadeFrames.
      if (fading_) v = v * static_cast<std::int32_t>(kFadeFrames - faded_ - i / 2) / static_cast<std::int32_t>(kFadeFrames);
      sum[done * 2 + i] += v;
    }
    ready_at_ += n * 2;
    done += n;
    count_played(n);
    if (fading_ && (faded_ += n) >= kFadeFrames) return halt();
  }
}

}  // namespace kobu::platform

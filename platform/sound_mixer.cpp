/*
 * Sums all sources at equal weight into one 32-bit buffer and clamps the result to 16 bits. One
 * mutex guards the source list and is held while sources mix, so mix_into must not call add,
 * remove or idle.
 */
#include "platform/sound_mixer.h"

#include <algorithm>

namespace kobu::platform {

void SoundMixer::add(MixSource& source) {
  std::lock_guard guard(mutex_);
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void SoundMixer::remove(MixSource& source) {
  std::lock_guard guard(mutex_);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

bool SoundMixer::idle() {
  std::lock_guard guard(mutex_);
  return sources_.empty();
}

void SoundMixer::mix(std::int16_t* out, std::size_t frames) {
  std::lock_guard guard(mutex_);
  sum_.assign(frames * kMixChannels, 0);
  for (MixSource* source : sources_) source->mix_into(sum_.data(), frames);
  // Without sources the sum stays zero, so out still receives silence.
  for (std::size_t i = 0; i < sum_.size(); ++i) out[i] = static_cast<std::int16_t>(std::clamp(sum_[i], -32768, 32767));
}

}  // namespace kobu::platform

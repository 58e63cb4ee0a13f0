/*
 * Mixes in two stages: each source adds its samples into the 32-bit sum of its line, then the used
 * lines are scaled and added into sums_[0], which is clamped to 16 bits at the end. Slot 0 is free
 * for the total because no source is ever summed there. The lock is held for the whole pass, so a
 * source must not call back into the mixer from mix_into.
 */
#include "platform/sound/sound_mixer.h"

#include <algorithm>

namespace kobu::platform {
namespace {

std::uint64_t gain_of(const MixLineSetting& s) { return s.mute ? 0 : s.volume; }

}  // namespace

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

MixLineSetting SoundMixer::line_setting(MixLine line) {
  std::lock_guard guard(mutex_);
  return lines_[static_cast<std::size_t>(line)];
}

void SoundMixer::set_line_setting(MixLine line, MixLineSetting setting) {
  setting.volume = std::min(setting.volume, kMixVolumeMax);
  std::lock_guard guard(mutex_);
  lines_[static_cast<std::size_t>(line)] = setting;
}

void SoundMixer::mix(std::int16_t* out, std::size_t frames) {
  std::lock_guard guard(mutex_);
  const std::size_t samples = frames * kMixChannels;
  std::array<bool, kMixLines> used{};
  for (MixSource* source : sources_) {
    // The master line carries no sources of its own.
    const auto line = std::max<std::size_t>(static_cast<std::size_t>(source->line()), 1);
    // A line's sum is cleared only when its first source turns up; unused lines keep stale samples
    // and are skipped below.
    if (!used[line]) sums_[line].assign(samples, 0);
    used[line] = true;
    // Gain comes later, so sources on a muted line are still asked for their frames.
    source->mix_into(sums_[line].data(), frames);
  }
  const std::uint64_t master = gain_of(lines_[0]);
  std::fill(out, out + samples, std::int16_t{0});
  bool first = true;
  for (std::size_t line = 1; line < kMixLines; ++line) {
    if (!used[line]) continue;
    // Full volume on both lines is the usual case and leaves the sum as it is.
    const std::uint64_t gain = master * gain_of(lines_[line]);
    constexpr std::uint64_t kFull = std::uint64_t{kMixVolumeMax} * kMixVolumeMax;
    std::int32_t* sum = sums_[line].data();
    // With master and line both at half volume the gain is about a quarter of kFull, and a sum of
    // 1000 becomes about 250. The product needs 64 bits.
    if (gain != kFull)
      for (std::size_t i = 0; i < samples; ++i)
        sum[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(sum[i]) * static_cast<std::int64_t>(gain) /
                                           static_cast<std::int64_t>(kFull));
    if (first) {
      sums_[0].assign(sum, sum + samples);
      first = false;
    } else {
      for (std::size_t i = 0; i < samples; ++i) sums_[0][i] += sum[i];
    }
  }
  if (first) return;
  const std::int32_t* total = sums_[0].data();
  // Clamping waits until all lines are added: 30000 and 10000 give 32767, while 30000, 10000 and
  // -20000 give an exact 20000.
  for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>(std::clamp(total[i], -32768, 32767));
}

}  // namespace kobu::platform

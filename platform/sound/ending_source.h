#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/mix_source.h"

namespace kobu::platform {

// A source that plays something to its end and then says so (a MIDI file, disc tracks).
class EndingSource : public MixSource {
 public:
  // Called, under the mixer's lock, when playback has reached its end.
  void set_end_handler(std::function<void()> handler) { on_end_ = std::move(handler); }
  // Output frames played since the last start.
  std::uint64_t frames_played() const { return frames_played_; }
  // Plays on `frames` frames unheard, as they would have sounded (a restored position).
  void skip(std::uint64_t frames) {
    std::vector<std::int32_t> scratch;
    while (frames > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, 4096));
      scratch.assign(n * 2, 0);
      mix_into(scratch.data(), n);
      frames -= n;
    }
  }

 protected:
  void ended() {
    if (on_end_) on_end_();
  }
  void count_played(std::uint64_t frames) { frames_played_ += frames; }
  void restart_count() { frames_played_ = 0; }

 private:
  std::function<void()> on_end_;
  std::uint64_t frames_played_ = 0;
};

}  // namespace kobu::platform

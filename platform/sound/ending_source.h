#pragma once
#include <functional>
#include <utility>

#include "platform/mix_source.h"

namespace kobu::platform {

// A source that plays something to its end and then says so (a MIDI file, disc tracks).
class EndingSource : public MixSource {
 public:
  // Called, under the mixer's lock, when playback has reached its end.
  void set_end_handler(std::function<void()> handler) { on_end_ = std::move(handler); }

 protected:
  void ended() {
    if (on_end_) on_end_();
  }

 private:
  std::function<void()> on_end_;
};

}  // namespace kobu::platform

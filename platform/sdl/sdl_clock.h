#pragma once
#include "platform/clock.h"

namespace kobu::platform::sdl {

// Time from SDL's counters and the C library's calendar. Holds no state, so any thread may
// use it (the sound and timer threads read it alongside the main loop).
class SdlClock final : public Clock {
 public:
  std::int64_t performance_counter() override;
  std::int64_t performance_frequency() override;
  void sleep(std::uint32_t ms) override;
  LocalTime local_time() override;
  // Milliseconds since SDL started; the games only ever take differences of it.
  std::uint32_t multimedia_time() override;
};

}  // namespace kobu::platform::sdl

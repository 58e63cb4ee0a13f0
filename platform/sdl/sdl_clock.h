#pragma once
#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace kobu::platform::sdl {

// Time from SDL's counters and the C library's calendar. The game's time is the real
// counter run at the rate (rebased at each change of it, so it never jumps); any thread may
// read it (the sound and timer threads read it alongside the main loop).
class SdlClock final : public Clock {
 public:
  SdlClock();
  std::int64_t performance_counter() override;
  std::int64_t performance_frequency() override;
  // `ms` of the game's time: as many real milliseconds divided by the rate, rounded up; with
  // the game's time standing, `ms` real milliseconds.
  void sleep(std::uint32_t ms) override;
  LocalTime local_time() override;
  // Milliseconds of the game's time since SDL started; the games only ever take differences of it.
  std::uint32_t multimedia_time() override;
  void set_rate(std::uint32_t rate) override;
  std::uint32_t rate() const override;
  std::uint64_t lived_ns() override;

 private:
  // The game's counter for a real one.
  std::int64_t game_counter(std::int64_t real) const;

  mutable std::mutex mutex_;
  const std::int64_t start_;       // the real counter when the clock was made
  std::int64_t real_base_;         // the real counter at the last change of rate
  std::int64_t game_base_;         // the game's counter then
  std::uint32_t rate_ = 1;
};

}  // namespace kobu::platform::sdl

#pragma once
#include <cstdint>

namespace kobu::platform {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Time services: the high-resolution performance counter, sleeping, the local calendar
// time and the millisecond multimedia timer.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t performance_counter() = 0;
  virtual std::int64_t performance_frequency() = 0;
  // Gives up the processor for at least `ms` milliseconds (0 = just yield).
  virtual void sleep(std::uint32_t ms) = 0;
  virtual LocalTime local_time() = 0;
  // Milliseconds since the system started, wrapping at 2^32.
  virtual std::uint32_t multimedia_time() = 0;
  // Whether time moves only as the main thread sleeps (the headless clock): waiting on it
  // costs no real time there.
  virtual bool moves_with_main_thread() const { return false; }

  // How fast the game's time runs: `rate` milliseconds of it for each millisecond that
  // passes for the player (1 normally, more to fast-forward, 0 to stand it still). The
  // counters above and sleep() are the game's time; what passes meanwhile is lived time.
  // Main thread only.
  virtual void set_rate(std::uint32_t rate) = 0;
  virtual std::uint32_t rate() const = 0;
  // Nanoseconds of lived time since the clock started.
  virtual std::uint64_t lived_ns() = 0;
  // A clock whose readings cost time: the readings made since time last moved (a save
  // state takes them along, so that time moves at the same reading).
  virtual std::uint32_t readings_since_move() const { return 0; }
  virtual void set_readings_since_move(std::uint32_t /*readings*/) {}
};

}  // namespace kobu::platform

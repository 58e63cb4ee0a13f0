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
};

}  // namespace kobu::platform

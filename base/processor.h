#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::base {

// The speed measurement of start-up on a thread of its own, so that the window need not
// wait for its second. Only the thread writes `result_`, once, before it sets `done_`;
// the owner reads it after `done_` and joins the thread before it goes.
class SpeedMeasurement {
 public:
  SpeedMeasurement() = default;
  SpeedMeasurement(const SpeedMeasurement&) = delete;
  SpeedMeasurement& operator=(const SpeedMeasurement&) = delete;
  // Stops a measurement still running (its result is dropped) and waits for the thread.
  ~SpeedMeasurement();

  void start(platform::Platform& platform, bool tsc_available);
  bool running() const { return thread_.joinable(); }
  // Waits for the running measurement, sleeping on `clock` meanwhile (a virtual clock
  // moves only while the main thread sleeps), and gives its speed: 0 for none.
  std::int32_t finish(platform::Clock& clock);

 private:
  std::thread thread_;
  std::atomic<std::int32_t> result_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> stop_{false};
};

struct ProcessorState {
  std::int32_t tsc_available = 0;
  // Measured speed in kHz; 33000 until measured.
  std::int32_t processor_speed = 33000;
  // The measurement started by start_processor_checks, until its speed is taken.
  SpeedMeasurement measurement;
};

// Sets use_mmx (CPUID function 1, EDX bit 23) and tsc_available (bit 4), both 0 without
// CPUID, then measures the speed against the multimedia timer.
void detect_processor(platform::Platform& platform, Settings& settings, ProcessorState& processor);

// The same flags at once, and the same measurement over the same 1000 ms on a thread of
// its own; processor_speed() gives its result. On a clock that moves only with the main
// thread (headless runs) the measurement is made at once, as detect_processor does.
void start_processor_checks(platform::Platform& platform, Settings& settings, ProcessorState& processor);

// The measured speed: a measurement still running is waited for first (a script that asks
// early sees the value it would have seen had start-up waited).
std::int32_t processor_speed(platform::Platform& platform, ProcessorState& processor);

}  // namespace kobu::base

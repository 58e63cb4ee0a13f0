/*
 * Derives the tick counter, the millisecond time, the time-stamp count and the calendar date from
 * one count of virtual nanoseconds, elapsed_ns_, which the mutex guards. A sleep on the main
 * thread, or enough readings there, goes through advance_ms, which keeps the lived and paused time
 * and then passes the step to the follower or straight to step_ns. step_ns adds to the count and
 * wakes the threads waiting in sleep.
 */
#include "platform/headless/virtual_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace kobu::platform {
namespace {

std::int64_t epoch_seconds(const PlatformOptions& o) {
  std::tm tm{};
  tm.tm_year = o.start_year - 1900;
  tm.tm_mon = o.start_month - 1;
  tm.tm_mday = o.start_day;
  tm.tm_hour = o.start_hour;
  tm.tm_min = o.start_minute;
  tm.tm_sec = o.start_second;
  return static_cast<std::int64_t>(timegm(&tm));  // calendar arithmetic only, no time zone
}

}  // namespace

VirtualClock::VirtualClock(const PlatformOptions& options)
    : start_ns_(static_cast<std::uint64_t>(options.clock_start_ms) * 1'000'000),
      start_epoch_seconds_(epoch_seconds(options)),
      main_thread_(std::this_thread::get_id()) {}

std::uint64_t VirtualClock::elapsed_ns() {
  std::lock_guard lock(mutex_);
  return elapsed_ns_;
}

void VirtualClock::count_reading() {
  // Without the moving_ test, a follower that reads the clock during a move could start another
  // move inside it.
  if (std::this_thread::get_id() != main_thread_ || moving_) return;
  if (++readings_ >= kReadsPerMillisecond) advance_ms(1);
}

std::int64_t VirtualClock::performance_counter() {
  count_reading();
  const std::uint64_t ns = start_ns_ + elapsed_ns();
  // One tick is 1'000'000'000 / 10'000'000 = 100 ns, so a step of 1 ms adds 10'000 ticks.
  return static_cast<std::int64_t>(ns / (1'000'000'000 / kFrequency));
}

std::uint32_t VirtualClock::multimedia_time() {
  count_reading();
  return static_cast<std::uint32_t>((start_ns_ + elapsed_ns()) / 1'000'000);
}

std::uint64_t VirtualClock::time_stamp_counter() {
  count_reading();
  return (start_ns_ + elapsed_ns()) * (kProcessorHz / 1'000'000'000);
}

void VirtualClock::advance_ms(std::uint32_t ms) {
  const std::uint64_t ns = static_cast<std::uint64_t>(ms) * 1'000'000;
  const bool main = std::this_thread::get_id() == main_thread_;
  if (main) {
    if (rate_ == 0) {
      // The game's time stands: only the player's passes.
      lived_ns_ += ns;
      paused_ns_ += ns;
      readings_ = 0;
      return;
    }
    // Rate 0 has returned above, so the division is always defined.
    lived_ns_ += ns / rate_;
  }
  // The old value is put back at the end, so a move nested in another does not clear the flag
  // while the outer one still runs.
  const bool was_moving = moving_;
  if (main) {
    readings_ = 0;
    moving_ = true;
  }
  // With a follower set, elapsed_ns_ grows only as far as the follower calls step_ns.
  if (follower_ != nullptr) follower_->follow(*this, ns);
  else step_ns(ns);
  if (main) moving_ = was_moving;
}

void VirtualClock::step_ns(std::uint64_t ns) {
  {
    // The count changes under the mutex so that a sleeper cannot miss the wake-up between testing
    // its target and starting to wait.
    std::lock_guard lock(mutex_);
    elapsed_ns_ += ns;
  }
  moved_.notify_all();
}

void VirtualClock::sleep(std::uint32_t ms) {
  if (std::this_thread::get_id() == main_thread_) {
    advance_ms(std::max<std::uint32_t>(ms, 1));
    return;
  }
  std::unique_lock lock(mutex_);
  const std::uint64_t target = elapsed_ns_ + static_cast<std::uint64_t>(std::max<std::uint32_t>(ms, 1)) * 1'000'000;
  moved_.wait_for(lock, std::chrono::milliseconds(std::max<std::uint32_t>(ms, 1)),
                  [&] { return elapsed_ns_ >= target; });
}

LocalTime VirtualClock::local_time() {
  count_reading();
  // Read once, so that seconds and milliseconds belong to the same moment: 61'250'000'000 ns gives
  // 61 s and 250 ms. start_ns_ is left out; it shifts the counters, not the date.
  const std::uint64_t ns = elapsed_ns();
  const std::time_t t = static_cast<std::time_t>(start_epoch_seconds_ + static_cast<std::int64_t>(ns / 1'000'000'000));
  std::tm tm{};
  gmtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                   static_cast<int>((ns / 1'000'000) % 1000)};
}

}  // namespace kobu::platform

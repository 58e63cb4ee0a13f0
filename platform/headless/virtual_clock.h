#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/platform_options.h"

namespace kobu::platform {

// Deterministic time for headless runs. Time stands still until the main thread sleeps;
// then it jumps forward by the sleep, and by at least 1 ms even for a sleep of 0, so a loop
// that sleeps always sees time pass and a minute of game time takes no real minute.
// Reading the clock costs time as on a real machine, counted on the main thread only: the
// kReadsPerMillisecond-th reading since time last moved moves it 1 ms first. A loop that
// reads the clock until time has passed, without ever waiting, so ends as on the desktop,
// and runs that wait between a few readings, as games do, never get there.
// Other threads wait until the main thread has moved the clock past their wake-up time
// (or, if it never does, until as much real time has passed).
// Lived time moves with game time, slower by the rate: a sleep of 8 ms at rate 8 is 1 ms
// lived. With the game's time standing (rate 0), a sleep moves lived time only, and the
// input clock (timed input) goes on with it, so that input still comes during a pause.
class VirtualClock final : public Clock {
 public:
  static constexpr std::int64_t kFrequency = 10'000'000;  // counter ticks per second
  static constexpr std::uint64_t kProcessorHz = 3'000'000'000;  // time-stamp counter rate
  static constexpr std::uint32_t kReadsPerMillisecond = 1000;

  explicit VirtualClock(const PlatformOptions& options);

  std::int64_t performance_counter() override;
  std::int64_t performance_frequency() override { return kFrequency; }
  void sleep(std::uint32_t ms) override;
  LocalTime local_time() override;
  std::uint32_t multimedia_time() override;
  bool moves_with_main_thread() const override { return true; }
  void set_rate(std::uint32_t rate) override { rate_ = rate; }
  std::uint32_t rate() const override { return rate_; }
  std::uint64_t lived_ns() override { return lived_ns_; }
  std::uint32_t readings_since_move() const override { return readings_; }
  void set_readings_since_move(std::uint32_t readings) override {
    readings_ = std::min(readings, kReadsPerMillisecond - 1);
  }
  // Game time and the time the game stood still: what timed input is measured in.
  std::uint64_t input_ns() { return elapsed_ns() + paused_ns_; }

  // Virtual nanoseconds since the clock started (not a reading that costs time).
  std::uint64_t elapsed_ns();
  // Moves time forward without sleeping (tests, input playback).
  void advance_ms(std::uint32_t ms);
  std::uint64_t time_stamp_counter();

  // Something that has to see time pass in order: the sound output mixes as time moves,
  // and its streaming threads poll at their own wake-ups. With one set, the main thread's
  // moves of the clock are handed to it, and it moves the clock itself with step_ns.
  class Follower {
   public:
    virtual ~Follower() = default;
    virtual void follow(VirtualClock& clock, std::uint64_t ns) = 0;
  };
  // Set while only the main thread runs (construction and destruction of the platform).
  void set_follower(Follower* follower) { follower_ = follower; }
  void step_ns(std::uint64_t ns);

 private:
  // Counts a reading on the main thread; the one that makes kReadsPerMillisecond moves
  // time 1 ms on before it is read.
  void count_reading();

  Follower* follower_ = nullptr;
  // Main thread only: readings since time last moved, and whether it is moving now (a
  // reading while the sound output follows a move is part of that move).
  std::uint32_t readings_ = 0;
  bool moving_ = false;
  // Main thread only: the rate, lived nanoseconds, and those lived while the game stood.
  std::uint32_t rate_ = 1;
  std::uint64_t lived_ns_ = 0;
  std::uint64_t paused_ns_ = 0;
  std::mutex mutex_;
  std::condition_variable moved_;
  std::uint64_t elapsed_ns_ = 0;
  const std::uint64_t start_ns_;
  const std::int64_t start_epoch_seconds_;  // local time at the start, as seconds since 1970
  const std::thread::id main_thread_;
};

}  // namespace kobu::platform

/*
 * Derives the game's time from SDL's performance counter. The real and the game's count at the
 * last change of rate, with the rate itself, turn a real count into a game count; the mutex guards
 * these three. start_ never changes, so lived_ns() measures real time from it without the lock,
 * whatever the rate.
 */
#include "platform/sdl/sdl_clock.h"

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <thread>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kobu::platform::sdl {

namespace {

std::int64_t real_counter() { return static_cast<std::int64_t>(SDL_GetPerformanceCounter()); }

}  // namespace

SdlClock::SdlClock() : start_(real_counter()), real_base_(start_), game_base_(start_) {}

// The caller holds mutex_. With both bases at 1000 and a rate of 3, a real count of 1100 gives
// 1300; a rate of 0 keeps giving game_base_.
std::int64_t SdlClock::game_counter(std::int64_t real) const {
  return game_base_ + (real - real_base_) * static_cast<std::int64_t>(rate_);
}

std::int64_t SdlClock::performance_counter() {
  const std::int64_t real = real_counter();
  std::lock_guard lock(mutex_);
  return game_counter(real);
}

void SdlClock::set_rate(std::uint32_t rate) {
  const std::int64_t real = real_counter();
  std::lock_guard lock(mutex_);
  // Worked out first, while real_base_ and rate_ are still the old ones, so the count carries on
  // from the same value.
  game_base_ = game_counter(real);
  real_base_ = real;
  rate_ = rate;
}

std::uint32_t SdlClock::rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

std::uint64_t SdlClock::lived_ns() {
  const std::int64_t ticks = real_counter() - start_;
  const std::int64_t hz = performance_frequency();
  // With a 1 GHz counter the product would outgrow 64 bits after about 9 seconds, hence __int128.
  return hz > 0 && ticks > 0 ? static_cast<std::uint64_t>(static_cast<__int128>(ticks) * 1'000'000'000 / hz) : 0;
}

std::int64_t SdlClock::performance_frequency() {
  return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}

void SdlClock::sleep(std::uint32_t ms) {
  const std::uint32_t r = rate();
  // 10 ms at rate 3 become 4, and 1 ms stays 1 instead of turning into a bare yield.
  if (r > 1) ms = (ms + r - 1) / r;
  // Sleep(0) gives the rest of the time slice away; a zero-length SDL_Delay may not.
  if (ms == 0) {
#ifdef __EMSCRIPTEN__
    // In the page the loop runs on the browser's own thread: giving the time away means
    // letting the page take its events (ASYNCIFY unwinds to the browser and back).
    emscripten_sleep(0);
#else
    std::this_thread::yield();
#endif
  } else {
    SDL_Delay(ms);
  }
}

LocalTime SdlClock::local_time() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&seconds, &tm);
  LocalTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return t;
}

std::uint32_t SdlClock::multimedia_time() {
  const std::int64_t hz = performance_frequency();
  const std::int64_t ticks = performance_counter();
  // The cast keeps the low 32 bits, so the value wraps after about 49.7 days of game time.
  return hz > 0 ? static_cast<std::uint32_t>(static_cast<__int128>(ticks) * 1000 / hz) : 0;
}

}  // namespace kobu::platform::sdl

/*
 * Reads ticks, the calendar and SDL's millisecond count, and waits on request; a difference of two
 * ticks divided by the frequency gives seconds.
 */
#include "platform/sdl/sdl_clock.h"

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace kobu::platform::sdl {

std::int64_t SdlClock::performance_counter() {
  return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}

std::int64_t SdlClock::performance_frequency() {
  return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}

void SdlClock::sleep(std::uint32_t ms) {
  // Sleep(0) gives the rest of the time slice away; a zero-length SDL_Delay may not.
  if (ms == 0) {
    std::this_thread::yield();
  } else {
    SDL_Delay(ms);
  }
}

LocalTime SdlClock::local_time() {
  using namespace std::chrono;
  // One reading feeds both the calendar fields and the milliseconds, so they belong to the same
  // instant.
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
  // Before the epoch the remainder is negative: a count of -1 gives -1, which becomes 999, so the
  // field stays within 0 to 999.
  t.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return t;
}

std::uint32_t SdlClock::multimedia_time() { return SDL_GetTicks(); }

}  // namespace kobu::platform::sdl

#include "base/processor.h"

namespace kobu::base {
namespace {

// Waits for the next tick of the multimedia timer and returns its new count.
std::uint32_t wait_for_tick(platform::Clock& clock) {
  const std::uint32_t start = clock.multimedia_time();
  std::uint32_t now = start;
  while (now == start) {
    clock.sleep(0);
    now = clock.multimedia_time();
  }
  return now;
}

// 1 000 000 rounds of 16 register additions; the empty assembly keeps the compiler from
// folding the rounds away.
void busy_rounds() {
  std::uint32_t a = 1, b = 2, c = 3, d = 4;
  for (int round = 0; round < 1'000'000; ++round) {
    a += b; b += c; c += d; d += a;
    a += c; b += d; c += a; d += b;
    a += d; b += a; c += b; d += c;
    a += a; b += b; c += c; d += d;
#if defined(__GNUC__)
    asm volatile("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d));
#endif
  }
}

}  // namespace

void detect_processor(platform::Platform& platform, Settings& settings, ProcessorState& processor) {
  platform::SystemServices& system = platform.system();
  settings.use_mmx = 0;
  processor.tsc_available = 0;
  if (system.has_cpuid()) {
    const std::uint32_t features = system.cpuid(1).edx;
    settings.use_mmx = (features >> 23) & 1;
    processor.tsc_available = (features >> 4) & 1;
  }

  platform::Clock& clock = platform.clock();
  if (processor.tsc_available) {
    const std::uint32_t start = wait_for_tick(clock);
    const std::uint64_t tsc_start = system.time_stamp_counter();
    while (clock.multimedia_time() - start < 1000) clock.sleep(1);
    const std::uint64_t cycles = system.time_stamp_counter() - tsc_start;
    const auto speed = static_cast<std::int32_t>(cycles / 1000);
    if (speed != 0) processor.processor_speed = speed;
  } else {
    const std::uint32_t start = wait_for_tick(clock);
    busy_rounds();
    // Today's processors finish the rounds within a millisecond; count that as 1 ms
    // rather than divide by zero.
    std::uint32_t elapsed = clock.multimedia_time() - start;
    if (elapsed == 0) elapsed = 1;
    processor.processor_speed = static_cast<std::int32_t>((32000 / elapsed) * 1000);
  }
}

}  // namespace kobu::base

#include "base/processor.h"

namespace kobu::base {
namespace {

// Waits for the next tick of the multimedia timer and returns its new count.
std::uint32_t wait_for_tick(platform::Clock& clock, const std::atomic<bool>* stop) {
  const std::uint32_t start = clock.multimedia_time();
  std::uint32_t now = start;
  while (now == start && !(stop && stop->load())) {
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

void detect_flags(platform::Platform& platform, Settings& settings, ProcessorState& processor) {
  platform::SystemServices& system = platform.system();
  settings.use_mmx = 0;
  processor.tsc_available = 0;
  if (system.has_cpuid()) {
    const std::uint32_t features = system.cpuid(1).edx;
    settings.use_mmx = (features >> 23) & 1;
    processor.tsc_available = (features >> 4) & 1;
  }
}

// The speed in kHz, 0 when the counter gave nothing (or `stop` was set on the way).
std::int32_t measure_speed(platform::Platform& platform, bool tsc_available, const std::atomic<bool>* stop) {
  platform::Clock& clock = platform.clock();
  const auto stopped = [stop] { return stop && stop->load(); };
  if (tsc_available) {
    // The counter is read within the tick the wait ended on: a clock that another thread
    // moves (the virtual one) can tick again between the two readings, and a second counted
    // from the later reading comes out short.
    std::uint32_t start = 0;
    std::uint64_t tsc_start = 0;
    do {
      start = wait_for_tick(clock, stop);
      tsc_start = platform.system().time_stamp_counter();
    } while (clock.multimedia_time() != start && !stopped());
    while (clock.multimedia_time() - start < 1000 && !stopped()) clock.sleep(1);
    const std::uint64_t cycles = platform.system().time_stamp_counter() - tsc_start;
    return stopped() ? 0 : static_cast<std::int32_t>(cycles / 1000);
  }
  const std::uint32_t start = wait_for_tick(clock, stop);
  busy_rounds();
  // Today's processors finish the rounds within a millisecond; count that as 1 ms
  // rather than divide by zero.
  std::uint32_t elapsed = clock.multimedia_time() - start;
  if (elapsed == 0) elapsed = 1;
  return stopped() ? 0 : static_cast<std::int32_t>((32000 / elapsed) * 1000);
}

}  // namespace

SpeedMeasurement::~SpeedMeasurement() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void SpeedMeasurement::start(platform::Platform& platform, bool tsc_available) {
  if (thread_.joinable()) return;
  done_ = false;
  thread_ = std::thread([this, &platform, tsc_available] {
    result_ = measure_speed(platform, tsc_available, &stop_);
    done_ = true;
  });
}

std::int32_t SpeedMeasurement::finish(platform::Clock& clock) {
  if (!thread_.joinable()) return 0;
  while (!done_) clock.sleep(1);
  thread_.join();
  return result_;
}

void detect_processor(platform::Platform& platform, Settings& settings, ProcessorState& processor) {
  detect_flags(platform, settings, processor);
  const std::int32_t speed = measure_speed(platform, processor.tsc_available != 0, nullptr);
  if (speed != 0) processor.processor_speed = speed;
}

void start_processor_checks(platform::Platform& platform, Settings& settings, ProcessorState& processor) {
  // A clock that moves only while the main thread sleeps gives its second at no real cost,
  // and measuring right here keeps every later moment of such a run where it was.
  if (platform.clock().moves_with_main_thread()) return detect_processor(platform, settings, processor);
  detect_flags(platform, settings, processor);
  processor.measurement.start(platform, processor.tsc_available != 0);
}

std::int32_t processor_speed(platform::Platform& platform, ProcessorState& processor) {
  if (processor.measurement.running()) {
    const std::int32_t speed = processor.measurement.finish(platform.clock());
    if (speed != 0) processor.processor_speed = speed;
  }
  return processor.processor_speed;
}

}  // namespace kobu::base

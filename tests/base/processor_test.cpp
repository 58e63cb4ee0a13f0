#include "base/processor.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"

namespace kobu::base {
namespace {

TEST(DetectProcessor, FlagsFromCpuidFunctionOne) {
  struct Case {
    bool cpuid;
    std::uint32_t edx;
    int mmx, tsc;
  };
  const Case kCases[] = {
      {true, (1u << 23) | (1u << 4), 1, 1},
      {true, 1u << 23, 1, 0},
      {true, 1u << 4, 0, 1},
      {true, 0, 0, 0},
      {false, (1u << 23) | (1u << 4), 0, 0},  // no CPUID instruction: both flags 0
  };
  for (const Case& c : kCases) {
    platform::HeadlessPlatform p;
    p.system().set_cpuid_present(c.cpuid);
    p.system().set_feature_edx(c.edx);
    Settings settings;
    settings.use_mmx = 7;
    ProcessorState processor;
    detect_processor(p, settings, processor);
    EXPECT_EQ(settings.use_mmx, c.mmx) << c.edx;
    EXPECT_EQ(processor.tsc_available, c.tsc) << c.edx;
  }
}

TEST(DetectProcessor, TimeStampCounterOverOneSecondGivesKilohertz) {
  platform::HeadlessPlatform p;  // its counter runs at 3 GHz of virtual time
  Settings settings;
  ProcessorState processor;
  EXPECT_EQ(processor.processor_speed, 33000);
  const std::uint32_t before = p.clock().multimedia_time();
  detect_processor(p, settings, processor);
  EXPECT_EQ(processor.processor_speed, 3'000'000);
  // One tick to start on, then at least 1000 ms.
  EXPECT_EQ(p.clock().multimedia_time() - before, 1001u);
}

TEST(DetectProcessor, BusyLoopWithoutTimeStampCounter) {
  platform::HeadlessPlatform p;
  p.system().set_feature_edx(1u << 23);
  Settings settings;
  ProcessorState processor;
  detect_processor(p, settings, processor);
  // No virtual time passes during the rounds; 0 ms counts as 1: (32000 / 1) * 1000.
  EXPECT_EQ(processor.processor_speed, 32'000'000);
}

// The measurement on a thread of its own, on the virtual clock: the main thread's sleeps
// while it waits move the clock, so the thread sees its second pass. The counter runs at
// 3 GHz and the clock moves in whole milliseconds, so the speed is a whole number of
// 3000 kHz steps: at least the second's 3 000 000 (the counter is read within the tick the
// second starts on, however far the main thread has run ahead) and no more than the
// milliseconds that passed allow.
TEST(SpeedMeasurement, AThreadOfItsOwnMeasuresWhileTheMainThreadWaits) {
  platform::HeadlessPlatform p;
  ProcessorState processor;
  EXPECT_EQ(processor_speed(p, processor), 33000);  // nothing started: the start-up value
  const std::uint32_t before = p.clock().multimedia_time();
  processor.measurement.start(p, true);
  EXPECT_TRUE(processor.measurement.running());
  const std::int32_t speed = processor_speed(p, processor);
  const std::uint32_t passed = p.clock().multimedia_time() - before;
  EXPECT_FALSE(processor.measurement.running());
  EXPECT_GE(passed, 1000u);  // the main thread waited out the thread's second
  EXPECT_GE(speed, 3'000'000);
  EXPECT_EQ(speed % 3000, 0);
  EXPECT_LE(static_cast<std::int64_t>(speed), 3000 * static_cast<std::int64_t>(passed));
  EXPECT_EQ(processor_speed(p, processor), speed);  // taken once, then kept
}

// A measurement that nobody waits for is stopped when its owner goes, without its second.
TEST(SpeedMeasurement, AnUnfinishedMeasurementStopsWithItsOwner) {
  platform::HeadlessPlatform p;
  const std::uint32_t before = p.clock().multimedia_time();
  {
    SpeedMeasurement m;
    m.start(p, true);
    EXPECT_TRUE(m.running());
  }
  EXPECT_EQ(p.clock().multimedia_time(), before);  // only the main thread moves it
}

// Headless runs measure at once, on the main thread, as detect_processor does.
TEST(SpeedMeasurement, StartUpOnTheVirtualClockMeasuresAtOnce) {
  platform::HeadlessPlatform p;
  Settings settings;
  ProcessorState processor;
  start_processor_checks(p, settings, processor);
  EXPECT_FALSE(processor.measurement.running());
  EXPECT_EQ(processor.processor_speed, 3'000'000);
  EXPECT_EQ(settings.use_mmx, 1);
}

}  // namespace
}  // namespace kobu::base

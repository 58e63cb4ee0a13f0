#pragma once
#include <cstdint>

#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::base {

struct ProcessorState {
  std::int32_t tsc_available = 0;
  // Measured speed in kHz; 33000 until measured.
  std::int32_t processor_speed = 33000;
};

// Sets use_mmx (CPUID function 1, EDX bit 23) and tsc_available (bit 4), both 0 without
// CPUID, then measures the speed against the multimedia timer.
void detect_processor(platform::Platform& platform, Settings& settings, ProcessorState& processor);

}  // namespace kobu::base

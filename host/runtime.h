#pragma once
// The one object that owns every process-wide table of the running program. Subsystems
// get references to what they need when they are built; tests build as many runtimes as
// they like, each on its own platform.
#include "host/diagnostics.h"
#include "host/host_state.h"
#include "host/processor.h"
#include "host/settings.h"
#include "platform/platform.h"

namespace kobu::host {

class Runtime {
 public:
  explicit Runtime(platform::Platform& platform) : platform(platform), diagnostics(platform, settings, state) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  platform::Platform& platform;
  Settings settings;
  HostState state;
  ProcessorState processor;
  Diagnostics diagnostics;
};

}  // namespace kobu::host

#pragma once
// The base services a subsystem is built with (settings, shared host state, diagnostics),
// on a platform of the test's own, for tests of the folders below the engine.
#include "base/diagnostics.h"
#include "base/host_state.h"
#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::testing {

struct BaseServices {
  explicit BaseServices(platform::Platform& platform) : diagnostics(platform, settings, state) {}
  BaseServices(const BaseServices&) = delete;
  BaseServices& operator=(const BaseServices&) = delete;

  base::Settings settings;
  base::HostState state;
  base::Diagnostics diagnostics;
};

}  // namespace kobu::testing

#pragma once
// The pictures that reached the windows, counted, and the moment of the latest on the steady
// clock (CLOCK_MONOTONIC), so that a program measuring start-up from outside can compare it
// with its own clock.
#include <chrono>

#include "platform/window_system.h"

namespace kobu::platform {

class PresentationRecord {
 public:
  // Called after each completed presentation.
  void note() {
    ++so_far_.count;
    so_far_.last_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
  }
  Presentations so_far() const { return so_far_; }

 private:
  Presentations so_far_;
};

}  // namespace kobu::platform

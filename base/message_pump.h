#pragma once
#include "platform/window_system.h"

namespace kobu::base {

// Removes and dispatches every waiting message, returning when the queue is empty.
void pump_messages(platform::WindowSystem& windows);

}  // namespace kobu::base

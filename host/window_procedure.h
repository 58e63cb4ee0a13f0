#pragma once
#include <cstdint>

#include "platform/messages.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::host {

// The procedure of the main window.
std::intptr_t window_procedure(engine::Runtime& runtime, const platform::Message& message);

}  // namespace kobu::host

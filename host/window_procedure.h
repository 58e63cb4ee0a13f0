#pragma once
#include <cstdint>

#include "platform/messages.h"

namespace kobu::host {

class Runtime;

// The procedure of the main window.
std::intptr_t window_procedure(Runtime& runtime, const platform::Message& message);

}  // namespace kobu::host

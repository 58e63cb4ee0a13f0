#pragma once
#include "host/command_line.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::host {

// Brings the program up, runs it until the window goes or the game time is over, and
// returns the process exit code.
int run_program(engine::Runtime& runtime, const CommandLine& command_line);

}  // namespace kobu::host

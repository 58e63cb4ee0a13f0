#pragma once
#include <string>

#include "base/diagnostics.h"
#include "host/command_line.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::host {

// The process exit codes besides 0 (the game ended or the window was closed).
inline constexpr int kExitCannotStart = 1;  // the folder, the first script or the single instance
inline constexpr int kExitScriptError = 3;  // a script error ended the game

// Brings the program up, runs it until the window goes or the game time is over, and
// returns the process exit code.
int run_program(engine::Runtime& runtime, const CommandLine& command_line);

// The line standard error gets for a script error that ended the game (without "kobu: "
// and the line end): which script failed, where, in which command, and its message in UTF-8.
std::string script_failure_line(const base::ScriptFailure& failure);

}  // namespace kobu::host

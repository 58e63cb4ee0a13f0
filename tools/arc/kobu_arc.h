#pragma once
// The commands of kobu-arc, the resource archive tool for game makers.
#include <ostream>
#include <string>
#include <vector>

namespace kobu::tools {

// Exit statuses: success, a failed command (missing or corrupt input, a bad member), and
// a command line that names no command or lacks arguments.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs one command; `args` are the arguments after the program name. Results go to
// `out`, errors and warnings to `err`. Returns the exit status.
int run_kobu_arc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kobu::tools

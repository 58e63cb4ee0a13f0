#pragma once
// The commands of kobu-save, the save-file tool for game makers: scrambled files to plain
// ones and back, and the variable records a file holds as readable text.
#include <ostream>
#include <string>
#include <vector>

namespace kobu::tools {

// Runs one command; `args` are the arguments after the program name. Results go to
// `out`, errors to `err`. Returns 0 on success, 1 when the command fails, 2 for a command
// line without a command or with missing arguments.
int run_kobu_save(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kobu::tools

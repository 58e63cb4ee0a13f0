#pragma once
// The commands of kobu-img, the picture tool for game makers: FD and FE pictures from PNG
// or bitmap files, PNG files of what the runtime shows, and what a picture file holds.
#include <ostream>
#include <string>
#include <vector>

namespace kobu::tools {

// Runs one command; `args` are the arguments after the program name. Returns 0 on
// success, 1 when the command fails, 2 for a command line without a command or with
// missing arguments.
int run_kobu_img(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kobu::tools

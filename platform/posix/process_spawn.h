#pragma once
// Starting other programs: an argument vector handed to the program as it is, never to a
// shell.
#include <string>
#include <vector>

namespace kobu::platform {

// The command that opens `target` (a disk path or an address): a program file (a regular
// file we may execute) is started itself with `arguments`, by a path that names that very
// file; anything else goes to the desktop's opener, xdg-open, which takes the one name
// and no arguments.
std::vector<std::string> shell_open_command(const std::string& target, const std::vector<std::string>& arguments);

// Starts argv[0] (looked for in PATH when it names no folder) with `argv` as its argument
// vector, detached from this process: it is not our child, so it never lingers as a
// zombie and may outlive us. Returns as soon as the program has started; false when it
// could not be started.
bool spawn_detached(const std::vector<std::string>& argv);

}  // namespace kobu::platform

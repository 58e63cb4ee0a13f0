#pragma once
// The program's own modules: parts with heavy libraries under them that only some runs need
// (movies, MIDI music, the desktop), built as shared objects and loaded on first use.
#include <string>

namespace kobu::platform {

// Where a module is: `from_program_folder`, relative to the folder of the running program
// (an installed program finds the module installed beside its libraries, under any prefix),
// and `built`, the one built beside a program run from the build tree.
struct ModulePlace {
  const char* from_program_folder;
  const char* built;
};

// Loads the module and looks up its entry point `entry`; null, with every path's reason in
// `reasons`, when no candidate has it. The module is never unloaded: what it makes may
// live as long as the process.
void* find_module_entry(const ModulePlace& place, const char* entry, std::string& reasons);

}  // namespace kobu::platform

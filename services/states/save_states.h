#pragma once
// Saving the whole runtime to a state file and restoring it: the file's sections are what
// each subsystem writes about itself. Taken and restored only between two passes of the
// main loop.
#include <cstdint>
#include <string>

namespace kobu::engine {
class Runtime;
}

namespace kobu::services::states {

// The game's identity: a hash of its object files (obj\*.o, by name in order) and of
// gamestr.txt, read from the current folder (the install folder).
std::uint64_t game_identity(engine::Runtime& runtime);

// Writes the state to `disk_path` (UTF-8) with the safe save; what went wrong, or empty.
std::string save_state(engine::Runtime& runtime, const std::string& disk_path);
// Restores the state at `disk_path`; what went wrong (and nothing changed), or empty.
std::string load_state(engine::Runtime& runtime, const std::string& disk_path);

}  // namespace kobu::services::states

#pragma once
// Saving the whole runtime to a state file and restoring it: the file's sections are what
// each subsystem writes about itself. Taken and restored only between two passes of the
// main loop.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::services::text {
class TextStream;
}

namespace kobu::services::states {

// The game's identity: a hash of its object files (obj\*.o, by name in order) and of
// gamestr.txt, read from the current folder (the install folder).
std::uint64_t game_identity(engine::Runtime& runtime);

// This program's version, as a state records it.
std::string program_version();
// The whole file at an engine path; false when it cannot be read.
bool read_whole(platform::FileSystem& files, const std::string& engine_path, std::vector<std::uint8_t>& bytes);

// Writes the state to `disk_path` (UTF-8) with the safe save, with the last line read
// before (UTF-8, for the menu of slots) and the text stream's lines being written when
// there is one; what went wrong, or empty.
std::string save_state(engine::Runtime& runtime, const std::string& disk_path, const std::string& last_line_utf8 = {},
                       const text::TextStream* stream = nullptr);
// Restores the state at `disk_path`; what went wrong (and nothing changed), or empty. The
// last line read before it was taken goes to `last_line_utf8` when given, the stream's
// lines to `stream`.
std::string load_state(engine::Runtime& runtime, const std::string& disk_path, std::string* last_line_utf8 = nullptr,
                       text::TextStream* stream = nullptr);

}  // namespace kobu::services::states

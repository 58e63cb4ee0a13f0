#pragma once
// Commands 1024 to 1279 (only 1024 to 1035 are used): the script files in the data and
// save folders, raw bytes and whole variables in them, file and clock times, the disc
// search, data files as strings and the desktop's opener. The handlers reach the
// runtime's script files and resources.
namespace kobu::engine {

class Runtime;

// Enters the bank into the runtime's machine; false when it was entered already.
bool register_file_bank(Runtime& runtime);

}  // namespace kobu::engine

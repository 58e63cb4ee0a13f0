#pragma once
// How every tool writes an output file: the folders it goes into are made when missing, and
// a failure says the system's reason. A file named by the user is written at its name (a
// link the user made there is followed); one named by the input replaces what is there.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kobu::tools {

// Writes `bytes` to `path`, making its folders first. Empty on success; otherwise
// "cannot write PATH: REASON".
std::string write_output_file(const std::filesystem::path& path, std::string_view bytes);
// Makes the folders `path` goes into; empty on success, else "cannot make FOLDER: REASON".
std::string make_parent_folders(const std::filesystem::path& path);

// Writes `bytes` to a new file beside `path` (its name with ".part-" and a few random
// letters and digits after it), made so that nothing already there is opened or followed.
// Its path goes to `written`. Empty on success; otherwise "cannot write PATH: REASON",
// and no file is left.
std::string write_file_beside(const std::filesystem::path& path, std::string_view bytes,
                              std::filesystem::path& written);

// Writes `bytes` beside `path` as above, then renames the new file over `path`: a file
// whose name comes from untrusted data (a member of an archive) replaces a symbolic link
// at that name instead of writing through it, and is never there half-written. The
// folders are made first. Empty on success; otherwise "cannot write PATH: REASON".
std::string replace_output_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kobu::tools

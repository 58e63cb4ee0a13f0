#pragma once
// How every tool writes an output file: the folders it goes into are made when missing, and
// a failure says the system's reason.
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

}  // namespace kobu::tools

#pragma once
// Where the three files of an archive are on the disk.
#include <filesystem>
#include <string_view>

namespace kobu::tools {

// <base> with an extension appended (".at2", ".nme", ".det").
std::filesystem::path with_extension(const std::filesystem::path& base, std::string_view extension);

// The base path of an archive named on the command line: a trailing .at2, .nme or .det
// (any letter case) is taken off, anything else is the base itself, so "bgm", "bgm.at2"
// and "BGM.DET" all name the same archive.
std::filesystem::path archive_base(const std::filesystem::path& named);

// <base><extension>, or else the file in the same folder whose name differs from it only
// in ASCII letter case (archives copied from a disc keep whatever case the copy gave
// them). Throws ArchiveError when there is none.
std::filesystem::path find_archive_file(const std::filesystem::path& base, std::string_view extension);

}  // namespace kobu::tools

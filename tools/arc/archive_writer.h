#pragma once
// Building the three files of a resource archive (data/archive_format.h) from members.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kobu::tools {

struct MemberInput {
  std::string name;  // CP932, no path
  std::vector<std::uint8_t> data;
};

struct ArchiveImage {
  std::vector<std::uint8_t> index;  // .at2
  std::vector<std::uint8_t> names;  // .nme
  std::vector<std::uint8_t> data;   // .det
  std::uint64_t unpacked_total = 0;
};

// The members sorted the way the runtime searches, names one after another in that
// order, each member packed. Throws ArchiveError for a name the runtime could not find
// (empty, with a path separator or NUL), for two names that are the same member to the
// runtime (equal once ASCII letters are folded), and for sizes past 32 bits.
ArchiveImage build_archive(std::vector<MemberInput> members);

// Writes <base>.at2, <base>.nme and <base>.det. Each file is written as a new file beside
// its final name first and renamed into place, so no archive file is ever left
// half-written and a link at any of the names is replaced, not written through.
// Throws ArchiveError.
void write_archive(const std::filesystem::path& base, const ArchiveImage& image);

}  // namespace kobu::tools

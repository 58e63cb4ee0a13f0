#pragma once
// Reading a resource archive whole, for listing, extracting and checking it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/archive_format.h"
#include "tools/arc/archive_paths.h"

namespace kobu::tools {

class ArchiveContents {
 public:
  // Reads the three files. Throws ArchiveError when one is missing or unreadable, or
  // when the index or name table is shorter than its 4-byte trailer.
  explicit ArchiveContents(const std::filesystem::path& base);

  std::size_t size() const { return entries_.size(); }
  const data::ArchiveEntry& entry(std::size_t i) const { return entries_[i]; }
  // The CP932 name of entry i; nullopt when its offset or terminator lies outside the table.
  std::optional<std::string_view> name(std::size_t i) const;
  // Why entry i cannot be unpacked (name, stored data or sizes out of range), or empty.
  std::string problem(std::size_t i) const;
  // The member's bytes. Throws ArchiveError with the reason when the member is broken.
  std::vector<std::uint8_t> unpack(std::size_t i) const;
  // Bytes left over after the last whole index entry (a sign of a damaged index).
  std::size_t stray_index_bytes() const { return stray_index_bytes_; }

 private:
  std::vector<std::uint8_t> names_;  // trailer dropped
  std::vector<std::uint8_t> data_;
  std::vector<data::ArchiveEntry> entries_;
  std::size_t stray_index_bytes_ = 0;
};

// A name for listings and messages: the CP932 name in UTF-8, its control characters,
// backslashes and quotes escaped (tools/common/escaped_text.h).
std::string display_name(std::string_view cp932);

}  // namespace kobu::tools

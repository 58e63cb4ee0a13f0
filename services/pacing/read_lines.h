#pragma once
// The lines of a game read before, kept between runs for --skip-read: a 64-bit hash of each
// line's CP932 text (FNV-1a), in the game's save folder as "kobu_read_lines.dat", eight
// little-endian bytes a line, sorted. A file that is not a whole number of records is read
// as far as it goes.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace kobu::services::pacing {

inline constexpr std::string_view kReadLinesFile = "kobu_read_lines.dat";

std::uint64_t line_hash(std::string_view cp932);

class ReadLines {
 public:
  // Reads the file at `path` (an engine path); none is an empty set.
  void load(platform::FileSystem& files, const std::string& path);
  // Writes the set with the safe save; false when it could not.
  bool save(platform::FileSystem& files, const std::string& path) const;

  // Whether the line was read before; it counts as read from now on either way.
  bool read_before(std::string_view cp932);
  std::size_t size() const { return hashes_.size(); }
  bool changed() const { return changed_; }

 private:
  std::set<std::uint64_t> hashes_;
  bool changed_ = false;
};

}  // namespace kobu::services::pacing

/*
 * Remembers lines as 64-bit hashes in a sorted set, which load adds to from a file and save writes
 * back whole. Asking about a line also records it.
 */
#include "services/pacing/read_lines.h"

#include <cstdio>
#include <vector>

#include "data/file_saving.h"

namespace kobu::services::pacing {

std::uint64_t line_hash(std::string_view cp932) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : cp932) {
    // Through unsigned char, as a sign-extended byte above 0x7F would change the upper bits and
    // the hash.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

void ReadLines::load(platform::FileSystem& files, const std::string& path) {
  std::FILE* f = files.open_file(path, "rb");
  if (!f) return;
  unsigned char record[8];
  while (std::fread(record, 1, sizeof record, f) == sizeof record) {
    std::uint64_t h = 0;
    // From the last byte down, undoing save's low-byte-first order on any machine.
    for (int i = 7; i >= 0; --i) h = h << 8 | record[i];
    hashes_.insert(h);
  }
  std::fclose(f);
}

bool ReadLines::save(platform::FileSystem& files, const std::string& path) const {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hashes_.size() * 8);
  for (std::uint64_t h : hashes_)
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(h >> (8 * i)));
  return data::replace_file(files, path, [&](const data::ByteSink& sink) { return sink(bytes); }) ==
         data::SaveResult::Saved;
}

bool ReadLines::read_before(std::string_view cp932) {
  const bool inserted = hashes_.insert(line_hash(cp932)).second;
  if (inserted) changed_ = true;
  return !inserted;
}

}  // namespace kobu::services::pacing

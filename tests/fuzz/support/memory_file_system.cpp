/*
 * Files live in one sorted map under a normalised path, and folders exist only as the leading part
 * of some file's path. Storing, opening and looking up go through the same key, so the spelling of
 * a path does not matter. Attribute queries and listings search the sorted keys for the run that
 * begins with the folder's prefix.
 */
#include "tests/fuzz/support/memory_file_system.h"

#include <cstring>

#include "platform/text/text_encoding.h"

namespace kobu::fuzz {

std::string MemoryFileSystem::key(std::string_view engine_path) {
  std::string folded = platform::cp932_fold_case(engine_path);
  // A backslash that is the second byte of a double-byte character stays what it is.
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto b = static_cast<unsigned char>(folded[i]);
    if (platform::is_cp932_lead_byte(b)) ++i;
    else if (b == '/') folded[i] = '\\';
  }
  return folded;
}

void MemoryFileSystem::add(std::string_view engine_path, std::vector<std::uint8_t> bytes) {
  // Adding a path that folds to an existing key replaces that file's contents.
  files_[key(engine_path)] = std::move(bytes);
}

void MemoryFileSystem::add(std::string_view engine_path, std::string_view bytes) {
  add(engine_path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::uint32_t MemoryFileSystem::file_attributes(std::string_view engine_path) {
  if (engine_path.find('\0') != std::string_view::npos) return platform::INVALID_FILE_ATTRIBUTES;
  const std::string k = key(engine_path);
  if (files_.count(k)) return platform::FILE_ATTRIBUTE_NORMAL;
  // The added separator makes "save\a" prove the folder "save", while "save2\a" does not. A path
  // that already ends in a separator finds no folder.
  const auto below = files_.lower_bound(k + "\\");
  if (below != files_.end() && below->first.compare(0, k.size() + 1, k + "\\") == 0)
    return platform::FILE_ATTRIBUTE_DIRECTORY;
  return platform::INVALID_FILE_ATTRIBUTES;
}

std::FILE* MemoryFileSystem::open_file(std::string_view engine_path, const char* mode) {
  if (std::strcmp(mode, "rb") != 0 && std::strcmp(mode, "r") != 0) return nullptr;
  if (engine_path.find('\0') != std::string_view::npos) return nullptr;
  const auto it = files_.find(key(engine_path));
  if (it == files_.end()) return nullptr;
  std::vector<std::uint8_t>& bytes = it->second;
  // fmemopen reads the stored bytes in place; an empty file still needs a buffer to point at.
  static char no_bytes;
  if (bytes.empty()) return fmemopen(&no_bytes, 0, "r");
  // The map keeps ownership, so the file must not be replaced while its stream is open.
  return fmemopen(bytes.data(), bytes.size(), "r");
}

std::vector<std::string> MemoryFileSystem::list_directory(std::string_view engine_path) {
  const std::string prefix = key(engine_path) + "\\";
  std::vector<std::string> names;
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
       ++it) {
    const std::string rest = it->first.substr(prefix.size());
    const std::string name = rest.substr(0, rest.find('\\'));
    // Files below one subfolder are neighbours in key order, so comparing with the last name
    // suffices: "a\1" and "a\2" give "a" once.
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  return names;
}

}  // namespace kobu::fuzz

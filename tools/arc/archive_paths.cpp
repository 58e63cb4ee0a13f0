/*
 * Turns the name given for an archive into a base path and finds its files even where the disk
 * tells letter case apart. archive_base takes a known extension off; find_archive_file puts one
 * on, tries that exact spelling and only then scans the folder.
 */
#include "tools/arc/archive_paths.h"

#include <string>

#include "data/archive_format.h"
#include "tools/arc/archive_error.h"

namespace kobu::tools {
namespace fs = std::filesystem;
namespace {

std::string ascii_lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

fs::path with_extension(const fs::path& base, std::string_view extension) {
  fs::path p = base;
  // Appends instead of replacing, so a base "voice.v2" becomes "voice.v2.at2" and keeps its own
  // dot.
  p += std::string(extension);
  return p;
}

fs::path archive_base(const fs::path& named) {
  const std::string extension = ascii_lower(named.extension().string());
  if (extension == data::kIndexExtension || extension == data::kNameTableExtension ||
      extension == data::kDataExtension) {
    fs::path base = named;
    base.replace_extension();
    return base;
  }
  return named;
}

fs::path find_archive_file(const fs::path& base, std::string_view extension) {
  const fs::path exact = with_extension(base, extension);
  std::error_code error;
  if (fs::is_regular_file(exact, error)) return exact;
  const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
  const std::string wanted = ascii_lower(exact.filename().string());
  fs::path found;
  // With the error_code overloads, a folder that cannot be opened counts as one without a match,
  // so the caller gets ArchiveError.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (ascii_lower(name) != wanted || !it->is_regular_file(error)) continue;
    // Several spellings: the smallest in byte order, as the runtime's look-up picks.
    if (found.empty() || name < found.filename().string()) found = it->path();
  }
  if (found.empty()) throw ArchiveError("no archive file " + exact.string());
  return found;
}

}  // namespace kobu::tools

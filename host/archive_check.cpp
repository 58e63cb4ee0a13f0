/*
 * Tries the archives of the current folder by really reading them: for each index in the listing,
 * the index, its name table and its data file are looked up, opened, measured and read for one
 * byte. The first of the three that fails gives the archive's single entry in the result, and the
 * later ones are not tried. An empty result means that no index in the listing led to a failure.
 */
#include "host/archive_check.h"

#include <cerrno>
#include <cstring>

#include "data/archive_format.h"

namespace kobu::host {
namespace {

bool ends_with_folded(const std::string& name, std::string_view suffix) {
  // The strict comparison leaves out a file whose whole name is the extension, which would give an
  // archive without a name.
  return name.size() > suffix.size() &&
         data::compare_member_names(std::string_view(name).substr(name.size() - suffix.size()), suffix) == 0;
}

// Why `name` cannot be read whole (a table needs at least its trailer); empty when it can.
std::string unreadable(platform::FileSystem& files, const std::string& name, bool table) {
  const std::uint32_t attributes = files.file_attributes(name);
  if (attributes == platform::INVALID_FILE_ATTRIBUTES) return name + " is missing";
  if (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) return name + " is a folder";
  errno = 0;
  std::FILE* f = files.open_file(name, "rb");
  if (!f) return name + " cannot be opened: " + std::strerror(errno);
  std::string reason;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) != 0 || (size = std::ftell(f)) < 0) {
    reason = name + " cannot be read: " + std::strerror(errno);
  } else if (table && static_cast<std::size_t>(size) < data::kTrailerSize) {
    reason = name + " is too short to be an archive table (" + std::to_string(size) + " bytes)";
  } else if (size > 0) {
    // Opening and measuring can succeed where reading fails, so one byte is read from the start. A
    // data file of 0 bytes has none to read and passes.
    std::rewind(f);
    char byte = 0;
    errno = 0;
    if (std::fread(&byte, 1, 1, f) != 1) reason = name + " cannot be read: " + std::strerror(errno);
  }
  std::fclose(f);
  return reason;
}

}  // namespace

std::vector<ArchiveProblem> archive_problems(platform::FileSystem& files) {
  std::vector<ArchiveProblem> problems;
  for (const std::string& entry : files.list_directory(".")) {
    if (!ends_with_folded(entry, data::kIndexExtension)) continue;
    const std::string base = entry.substr(0, entry.size() - data::kIndexExtension.size());
    for (const auto& [extension, table] : {std::pair{data::kIndexExtension, true},
                                           std::pair{data::kNameTableExtension, true},
                                           std::pair{data::kDataExtension, false}}) {
      // The index as the folder spells it; the others as the data layer asks for them.
      const std::string name = extension == data::kIndexExtension ? entry : base + std::string(extension);
      std::string reason = unreadable(files, name, table);
      if (!reason.empty()) {
        problems.push_back({base, std::move(reason)});
        break;
      }
    }
  }
  return problems;
}

}  // namespace kobu::host

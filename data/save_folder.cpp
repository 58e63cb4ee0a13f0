/*
 * Builds the save folder's path and makes the folders a file will go into. The splitting rests on
 * last_separator, which steps over double-byte characters, and both folder_of and the recursive
 * make_folder cut paths with it.
 */
#include "data/save_folder.h"

#include "platform/text/text_encoding.h"

namespace kobu::data {
namespace {

void make_folder(platform::FileSystem& files, std::string_view folder) {
  if (folder.empty()) return;
  const std::uint32_t attributes = files.file_attributes(folder);
  if (attributes != platform::INVALID_FILE_ATTRIBUTES && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY)) return;
  const std::size_t cut = last_separator(folder);
  if (cut != std::string_view::npos) {
    // For "C:\a\b" with neither folder present, the calls go down to "C:" and stop there; "C:\a"
    // and then "C:\a\b" are made as they return, so a parent comes before its child.
    make_folder(files, folder.substr(0, cut));
  } else if (folder.find(':') != std::string_view::npos) {
    return;  // a drive
  }
  files.create_directory(folder);
}

}  // namespace

std::string save_folder(const base::Settings& settings, platform::FileSystem& files) {
  return files.app_data_folder() + "\\Pellorin\\" + settings.folder_name;
}

std::size_t last_separator(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    // A lead byte at the very end has no partner to skip and is tested like a single byte.
    if (platform::is_cp932_lead_byte(b) && i + 1 < path.size()) {
      ++i;
    } else if (b == '\\') {
      last = i;
    } else if (b == ':') {
      last = std::string_view::npos;
    }
  }
  return last;
}

std::string_view folder_of(std::string_view path) {
  const std::size_t cut = last_separator(path);
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

void create_folders_of(platform::FileSystem& files, std::string_view path) { make_folder(files, folder_of(path)); }

}  // namespace kobu::data

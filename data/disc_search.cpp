/*
 * Tries the disc roots in the order the platform lists them and stops at the first whose marker
 * file can really be opened.
 */
#include "data/disc_search.h"

#include <cstdio>

namespace kobu::data {

bool cd_search(const base::Settings& settings, platform::Platform& platform, data::Resources& resources) {
  // Cleared before the probing, so lookups made during the search see no root from an earlier
  // disc.
  resources.set_media_root("");
  platform::FileSystem& files = platform.files();
  for (const std::string& root : platform.system().disc_roots()) {
    const std::string marker = root + "\\" + settings.disc_folder_name + "\\" + settings.cd_marker;
    const std::uint32_t attributes = files.file_attributes(marker);
    if (attributes == platform::INVALID_FILE_ATTRIBUTES || (attributes & platform::FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::FILE* file = files.open_file(marker, "rb");
    if (!file) continue;
    std::fclose(file);
    resources.set_media_root(root + "\\");
    return true;
  }
  return false;
}

}  // namespace kobu::data

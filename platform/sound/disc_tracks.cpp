/*
 * Maps track numbers to audio files by listing the disc folder and then its subfolders, and
 * reading a number from each regular file's name. Precedence rests on order alone: folders are
 * searched in the order they were added, entries in sorted order, and the first file to claim a
 * number keeps it.
 */
#include "platform/sound/disc_tracks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <vector>

namespace kobu::platform {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::vector<fs::path> sorted_entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  // Errors end the listing instead of throwing, so a folder that does not exist gives an empty
  // list. The iterator's order is unspecified, hence the sort.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

std::uint32_t disc_track_number(const std::string& file_name) {
  const std::string name = lower(file_name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.compare(0, 5, "track") != 0) return 0;
  const std::string_view ext = std::string_view(name).substr(dot + 1);
  if (ext != "ogg" && ext != "flac" && ext != "wav" && ext != "mp3") return 0;
  // The name starts with "track", so the dot is at 5 or later and the length cannot wrap.
  // "Track07.OGG" leaves "07" and gives 7.
  const std::string_view digits = std::string_view(name).substr(5, dot - 5);
  if (digits.empty() || digits.size() > 2) return 0;
  std::uint32_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return n;  // track0 is no track: discs count from 1
}

std::map<std::uint32_t, std::string> find_disc_tracks(const std::string& disc_disk_path) {
  std::map<std::uint32_t, std::string> tracks;
  std::vector<fs::path> folders{fs::path(disc_disk_path)};
  // The subfolders in any case, as a disc made on Windows may spell them.
  for (const char* sub : {"cd", "music"})
    for (const fs::path& entry : sorted_entries(disc_disk_path)) {
      std::error_code ec;
      if (lower(entry.filename().string()) == sub && fs::is_directory(entry, ec)) {
        folders.push_back(entry);
        break;
      }
    }
  for (const fs::path& folder : folders)
    for (const fs::path& entry : sorted_entries(folder)) {
      std::error_code ec;
      if (!fs::is_regular_file(entry, ec)) continue;
      const std::uint32_t n = disc_track_number(entry.filename().string());
      // emplace leaves an existing number alone: of track02.flac and track2.ogg in one folder, the
      // first sorts earlier and stays.
      if (n != 0) tracks.emplace(n, entry.string());
    }
  return tracks;
}

}  // namespace kobu::platform

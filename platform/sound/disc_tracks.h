#pragma once
// The audio tracks of a disc folder: track<n> or track<nn> with the extension .ogg, .flac,
// .wav or .mp3 (any case), in the folder itself or in its "cd" or "music" subfolder.
#include <cstdint>
#include <map>
#include <string>

namespace kobu::platform {

// Track number → disk path. A number found in more than one place is taken from the first
// of: the folder, "cd", "music"; within one folder, from the name that sorts first.
std::map<std::uint32_t, std::string> find_disc_tracks(const std::string& disc_disk_path);

// The track number a file name stands for; 0 when it is not a track file.
std::uint32_t disc_track_number(const std::string& file_name);

}  // namespace kobu::platform

#pragma once
// The per-user save folder and the folders of a path, by the rules of engine paths: a
// backslash separates only when it is not the second byte of a double-byte character.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "platform/files.h"

namespace kobu::data {

// "<application data>\Pellorin\<folder name>", computed afresh each time: it is not
// created here.
std::string save_folder(const base::Settings& settings, platform::FileSystem& files);

// Where the last separating backslash of a path stands; npos when there is none after the
// path's last colon, so the scan never climbs above a drive ("C:").
std::size_t last_separator(std::string_view path);

// The folder part of a path (before its last separator); empty when it has none.
std::string_view folder_of(std::string_view path);

// Makes the folder a file at `path` goes into, each missing parent first. A folder that
// exists already ends the climb; a drive root is never made. Failures are not reported:
// the write that follows fails instead.
void create_folders_of(platform::FileSystem& files, std::string_view path);

}  // namespace kobu::data

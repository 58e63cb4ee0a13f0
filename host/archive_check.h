#pragma once
// What keeps the archives of a game folder from being read, for the terminal: the game
// itself only finds their members missing, which shows as a black screen.
#include <string>
#include <vector>

#include "platform/files.h"

namespace kobu::host {

struct ArchiveProblem {
  std::string archive;  // the archive's name, without extension ("bmp")
  std::string reason;   // which of its three files, and why
};

// Every archive (an .at2 index) in the current folder whose index, name table or data
// cannot be opened and read, in the folder's order.
std::vector<ArchiveProblem> archive_problems(platform::FileSystem& files);

}  // namespace kobu::host

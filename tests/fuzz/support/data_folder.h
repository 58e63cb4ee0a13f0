#pragma once
// A data folder for targets that build Diagnostics of their own: an empty folder without
// "save", so the error log is not written, and its look-up lists nothing but this folder.
// (With no data folder the log path would start at the root of the current drive.)
#include <string>

#include "platform/posix/posix_file_system.h"
#include "tests/fuzz/support/scratch_folder.h"

namespace kobu::fuzz {

inline const std::string& empty_data_folder() {
  static const ScratchFolder folder("data");
  static const std::string engine_path = platform::PosixFileSystem().engine_path(folder.path()).value();
  return engine_path;
}

}  // namespace kobu::fuzz

#pragma once
// The files scripts open: a table of open file records by handle, the folders they are
// opened in, and the messages shown when saving or reading one fails.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/host_state.h"
#include "base/settings.h"
#include "base/state_bytes.h"
#include "data/file_record.h"
#include "data/resources.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace kobu::data {

// The open files of a save state, read on their own before anything changes.
struct OpenFiles {
  std::map<std::int32_t, std::unique_ptr<FileRecord>> records;
  std::int64_t next_handle = 1;
  bool scrambled_warning_shown = false;
};

class ScriptFiles {
 public:
  // Saves go through `files`; the box of a failed plain save through `dialogs`.
  ScriptFiles(platform::FileSystem& files, platform::Dialogs& dialogs, const base::Settings& settings,
              base::HostState& state, base::Diagnostics& diagnostics, Resources& resources);
  ScriptFiles(const ScriptFiles&) = delete;
  ScriptFiles& operator=(const ScriptFiles&) = delete;

  // The save folder, computed afresh.
  std::string save_folder();
  // Whether "<save folder>\<name>" exists (its attributes can be read).
  bool in_save_folder(std::string_view name);

  // Opens "<folder>\<name>" in one of the modes 0 to 7: 0-3 in the data folder, 4-7 in
  // the save folder, each group plain read, plain write, scrambled read, scrambled write.
  // A read file is read whole now (−1 when it cannot be read or decoded); a write file
  // starts empty, its folders created first in the save folder, and reaches the disk at
  // close. −1 for any other mode and for a path longer than a path may be.
  std::int32_t open(std::string_view name, std::int32_t mode);
  // Writes a write file (with the messages of a failed save) and frees the record; any
  // other handle only frees it. A handle that names no open file does nothing.
  void close(std::int32_t handle);
  // The open file of a handle, or nullptr.
  FileRecord* find(std::int32_t handle);

  std::size_t open_count() const { return open_.size(); }

  // A save state's part (script_files_state.cpp): every open record by handle, with its
  // contents, position, mode and path, and the handle the next file gets.
  void save_state(base::StateWriter& out) const;
  static bool read_state(base::StateReader& in, OpenFiles& out);
  // The records replaced by the snapshot's (taken from it).
  void restore_state(OpenFiles& files);

 private:
  std::int32_t open_record(std::string_view name, std::int32_t mode);
  // The handle the next file gets: handles count up from 1 and are not given again while
  // any are left, so a handle kept after its fclose never reaches another file.
  std::int32_t next_free_handle();
  void report_scrambled_failure(const std::string& path, bool disk_may_be_full);

  platform::FileSystem& files_;
  platform::Dialogs& dialogs_;
  const base::Settings& settings_;
  base::HostState& state_;
  base::Diagnostics& diagnostics_;
  Resources& resources_;
  std::map<std::int32_t, std::unique_ptr<FileRecord>> open_;
  std::int64_t next_handle_ = 1;
  // The scrambled-save warnings are shown once per run; later failures are silent.
  bool scrambled_warning_shown_ = false;
};

}  // namespace kobu::data

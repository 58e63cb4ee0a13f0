#pragma once
#include <mutex>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/posix/drive_map.h"

namespace kobu::platform {

// Files on a POSIX disk, shared by every implementation on this system. Engine paths that
// start with a drive are found in its folder (see drive_map.h); "\x" is x at the root of
// the current directory's drive.
class PosixFileSystem final : public FileSystem {
 public:
  // app_data_dir: the per-user application-data folder on disk (the drive U:); empty =
  // $XDG_DATA_HOME or ~/.local/share. The current directory stands for the install folder
  // (C:) until enter_install_folder names it.
  explicit PosixFileSystem(std::string app_data_dir = {});

  std::string native_path(std::string_view engine_path) override;
  std::optional<std::string> engine_path(std::string_view native_path) override;
  std::uint32_t file_attributes(std::string_view engine_path) override;
  std::FILE* open_file(std::string_view engine_path, const char* mode) override;
  std::FILE* create_unique_file(std::string_view engine_prefix, std::string& created) override;
  bool create_directory(std::string_view engine_path) override;
  bool remove_file(std::string_view engine_path) override;
  bool rename_file(std::string_view from, std::string_view to) override;
  bool sync_file(std::FILE* file) override;
  bool sync_directory(std::string_view engine_path) override;
  std::optional<LocalTime> last_write_time(std::string_view engine_path) override;
  std::vector<std::string> list_directory(std::string_view engine_path) override;
  std::optional<std::string> enter_install_folder(std::string_view native_folder) override;
  std::string current_directory() override;
  bool set_current_directory(std::string_view engine_path) override;
  std::optional<std::string> executable_path() override;
  std::string app_data_folder() override;

  // The drives' folders; the system services add the settings folder and the discs.
  DriveMap& drives() { return drives_; }

 private:
  DriveMap drives_;
  std::mutex cwd_mutex_;
  std::string cwd_;          // disk path; relative engine paths start here
  std::string cwd_drive_folder_;  // its drive's folder: "\x" starts there, ".." never leaves it
  std::string cwd_engine_;   // its engine path
};

// The disk path for an engine path without a drive, matching each existing component
// case-insensitively against the entries of its folder. A path that starts with a
// separator starts at the disk's root; relative paths start at `base` (a disk path), and
// ".." never shortens the result below its first `floor` bytes.
std::string resolve_engine_path(std::string_view engine_path, const std::string& base, std::size_t floor = 0);

}  // namespace kobu::platform

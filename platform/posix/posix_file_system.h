#pragma once
#include <mutex>
#include <string>

#include "platform/files.h"

namespace kobu::platform {

// Files on a POSIX disk, shared by every implementation on this system.
class PosixFileSystem final : public FileSystem {
 public:
  // app_data_dir: the per-user application-data folder on disk; empty = $XDG_DATA_HOME or
  // ~/.local/share.
  explicit PosixFileSystem(std::string app_data_dir = {});

  std::string native_path(std::string_view engine_path) override;
  std::string engine_path(std::string_view native_path) override;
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
  std::string current_directory() override;
  bool set_current_directory(std::string_view engine_path) override;
  std::string executable_path() override;
  std::string app_data_folder() override;

 private:
  std::string app_data_dir_;
  std::mutex cwd_mutex_;
  std::string cwd_;  // disk path; relative engine paths start here
};

// The disk path for an engine path, matching each existing component case-insensitively
// against the entries of its folder. Relative paths start at `base` (a disk path).
std::string resolve_engine_path(std::string_view engine_path, const std::string& base);

}  // namespace kobu::platform

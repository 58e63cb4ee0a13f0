#pragma once
#include <string>

#include "platform/posix/posix_file_system.h"
#include "platform/system_services.h"

namespace kobu::platform {

// The settings store is a folder of text files, one per key ("software\Pellorin\<title>"
// becomes <config>/registry/software/Pellorin/<title>.txt), each line "name=data" in UTF-8.
// Instance locks are lock files in the same folder. The settings folder is the drive S:,
// the disc folder D: and the optical discs E: onwards, in the file system's drives.
class PosixSystemServices : public SystemServices {
 public:
  // config_dir: empty = $XDG_CONFIG_HOME/kobu or ~/.config/kobu. disc_folder: a folder
  // that stands for a game disc (a copy of one), tried after the optical drives.
  explicit PosixSystemServices(PosixFileSystem& files, std::string config_dir = {}, std::string disc_folder = {});

  bool has_cpuid() override;
  CpuidResult cpuid(std::uint32_t function) override;
  std::uint64_t time_stamp_counter() override;
  std::optional<std::vector<SettingValue>> read_settings_key(std::string_view key) override;
  bool write_setting(std::string_view key, std::string_view name, std::string_view data) override;
  std::unique_ptr<InstanceLock> create_instance_lock(std::string_view name) override;
  std::vector<std::string> disc_roots() override;
  bool is_remote_path(std::string_view engine_path) override;
  std::int64_t physical_memory_bytes() override;
  bool shell_open(const std::string& target, const std::vector<std::string>& arguments) override;

  const std::string& config_dir() const { return config_dir_; }

 protected:
  // The user's disc folder as an engine path ("D:"); empty when none was given.
  std::string configured_disc_root() const;

 private:
  std::string key_file(std::string_view key) const;
  PosixFileSystem& files_;
  std::string config_dir_;
  std::string disc_folder_;
};

}  // namespace kobu::platform

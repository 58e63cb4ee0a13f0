#pragma once
#include <string>

#include "platform/system_services.h"

namespace kobu::platform {

// The settings store is a folder of text files, one per key ("software\Pellorin\<title>"
// becomes <config>/registry/software/Pellorin/<title>.txt), each line "name=data" in UTF-8.
// Instance locks are lock files in the same folder.
class PosixSystemServices : public SystemServices {
 public:
  // config_dir: empty = $XDG_CONFIG_HOME/kobu or ~/.config/kobu.
  explicit PosixSystemServices(std::string config_dir = {});

  bool has_cpuid() override;
  CpuidResult cpuid(std::uint32_t function) override;
  std::uint64_t time_stamp_counter() override;
  std::optional<std::vector<SettingValue>> read_settings_key(std::string_view key) override;
  bool write_setting(std::string_view key, std::string_view name, std::string_view data) override;
  std::unique_ptr<InstanceLock> create_instance_lock(std::string_view name) override;

  const std::string& config_dir() const { return config_dir_; }

 private:
  std::string key_file(std::string_view key) const;
  std::string config_dir_;
};

}  // namespace kobu::platform

#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

struct CpuidResult {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// One named string value of a settings key (the stand-in for a registry key).
struct SettingValue {
  std::string name;   // CP932
  std::string data;   // CP932; a character it cannot spell becomes '?'
  std::string text{};  // the data as the store holds it on this system (UTF-8), for values that
                       // are disk paths; empty when it was set in CP932
};

// Held while alive; a second holder of the same name sees `already_exists`.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  virtual bool already_exists() const = 0;
};

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // The processor: whether CPUID exists, its answer for a function, the time-stamp counter.
  virtual bool has_cpuid() = 0;
  virtual CpuidResult cpuid(std::uint32_t function) = 0;
  virtual std::uint64_t time_stamp_counter() = 0;

  // Settings store: values of a key such as "software\Pellorin\<title>"; nullopt when the
  // key does not exist. Key names are case-insensitive.
  virtual std::optional<std::vector<SettingValue>> read_settings_key(std::string_view key) = 0;
  virtual bool write_setting(std::string_view key, std::string_view name, std::string_view data) = 0;

  // The single-instance lock of the given name, scoped to the settings folder.
  virtual std::unique_ptr<InstanceLock> create_instance_lock(std::string_view name) = 0;

  // Where game discs can be: the mount points of the machine's optical discs, then the
  // disc folder the user gave (engine paths, no trailing separator).
  virtual std::vector<std::string> disc_roots() = 0;
  // The machine's physical memory in bytes; 0 when it cannot be told.
  virtual std::int64_t physical_memory_bytes() { return 0; }

  // True for a path on a network file system (or a UNC-style "\\server" path).
  virtual bool is_remote_path(std::string_view engine_path) = 0;

  // Opens a document, folder or web address (a disk path or an address, UTF-8) with the
  // desktop's opener, or starts a program file with `arguments` as its own arguments.
  // Never through a shell, so no name or argument is read as a command. Returns at once;
  // false when nothing could be started.
  virtual bool shell_open(const std::string& target, const std::vector<std::string>& arguments) = 0;
};

}  // namespace kobu::platform

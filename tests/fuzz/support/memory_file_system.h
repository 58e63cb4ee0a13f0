#pragma once
// A file system held in memory, for fuzz targets that read game files by engine path: no
// disk, so every input starts from the same files and nothing an input does stays behind.
// Names match without regard to letter case and either separator; files open for reading
// only (a write is refused, as on a read-only disc).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kobu::fuzz {

class MemoryFileSystem final : public platform::FileSystem {
 public:
  // The application-data folder every path below it starts with.
  static constexpr std::string_view kAppData = "appdata";

  void add(std::string_view engine_path, std::vector<std::uint8_t> bytes);
  void add(std::string_view engine_path, std::string_view bytes);

  std::string native_path(std::string_view engine_path) override { return std::string(engine_path); }
  std::optional<std::string> engine_path(std::string_view native_path) override { return std::string(native_path); }
  std::uint32_t file_attributes(std::string_view engine_path) override;
  std::FILE* open_file(std::string_view engine_path, const char* mode) override;
  std::FILE* create_unique_file(std::string_view, std::string&) override { return nullptr; }
  bool create_directory(std::string_view) override { return false; }
  bool remove_file(std::string_view) override { return false; }
  bool rename_file(std::string_view, std::string_view) override { return false; }
  bool sync_file(std::FILE*) override { return false; }
  bool sync_directory(std::string_view) override { return false; }
  std::optional<platform::LocalTime> last_write_time(std::string_view) override { return std::nullopt; }
  std::vector<std::string> list_directory(std::string_view engine_path) override;
  std::optional<std::string> enter_install_folder(std::string_view) override { return std::nullopt; }
  std::string current_directory() override { return {}; }
  bool set_current_directory(std::string_view) override { return false; }
  std::optional<std::string> executable_path() override { return "kobu"; }
  std::string app_data_folder() override { return std::string(kAppData); }

 private:
  static std::string key(std::string_view engine_path);
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

}  // namespace kobu::fuzz

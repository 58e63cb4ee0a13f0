// The configuration file in the save folder, read as start-up reads it.
#include "host/startup_settings.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/memory_file_system.h"

namespace kobu::fuzz {

int fuzz_config_file(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem files;
  base::Settings settings;
  files.add(host::config_file_path(settings, files), as_text(data, size));
  host::read_config_file(settings, files);
  KOBU_FUZZ_EXPECT(settings.config_state >= 0 && settings.config_state <= 2);
  KOBU_FUZZ_EXPECT(settings.font_face.size() <= 255);
  return 0;
}

}  // namespace kobu::fuzz

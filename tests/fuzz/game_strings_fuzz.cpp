// gamestr.txt, read as start-up reads it, and the save paths made from its names.
#include "host/startup_settings.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/memory_file_system.h"

namespace kobu::fuzz {

int fuzz_game_strings(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem files;
  files.add("gamestr.txt", as_text(data, size));
  base::Settings settings;
  std::string* const names[] = {&settings.title_name, &settings.game_name, &settings.folder_name,
                                &settings.disc_folder_name};
  // Names the file has no line for stay empty.
  for (std::string* name : names) name->clear();
  host::read_game_strings(settings, files);
  for (const std::string* name : names) {
    // A line buffer of 256 bytes, cut at the first control byte or space.
    KOBU_FUZZ_EXPECT(name->size() <= 255);
    for (const char c : *name) KOBU_FUZZ_EXPECT(static_cast<unsigned char>(c) == 0 || static_cast<unsigned char>(c) > 0x20);
  }
  host::read_config_file(settings, files);
  return 0;
}

}  // namespace kobu::fuzz

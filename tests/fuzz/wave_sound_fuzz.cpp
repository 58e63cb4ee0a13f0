// WAVE files as sound channels play them: the "fmt " record and the "data" chunk found
// anywhere in the file, a stream buffer made in the record's format, the payload copied
// into it and mixed.
#include "tests/fuzz/support/sound_file_play.h"

namespace kobu::fuzz {

int fuzz_wave_sound(const std::uint8_t* data, std::size_t size) {
  play_sound_file("a.wav", data, size);
  return 0;
}

}  // namespace kobu::fuzz

// Ogg Vorbis files as sound channels play them: the three headers and the length read when
// the file is loaded, then the streaming decoder, which reads the headers again each time
// the sound loops.
#include "tests/fuzz/support/sound_file_play.h"

namespace kobu::fuzz {

int fuzz_ogg_sound(const std::uint8_t* data, std::size_t size) {
  play_sound_file("a.ogg", data, size);
  return 0;
}

}  // namespace kobu::fuzz

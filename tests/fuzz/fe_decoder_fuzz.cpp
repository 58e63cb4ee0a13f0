// FE picture files decoded with both block copies, and placed into frames.
#include "tests/fuzz/support/picture_decoding.h"

namespace kobu::fuzz {

int fuzz_fe_decoder(const std::uint8_t* data, std::size_t size) {
  check_decoder(screen::decode_fe, data, size);
  return 0;
}

}  // namespace kobu::fuzz

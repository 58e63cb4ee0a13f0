#include "screen/bit_reader.h"

namespace kobu::screen {

GammaTables::GammaTables() {
  for (std::uint32_t s = 0; s < 256; ++s) {
    // The stop bit is the lowest set bit; the data bits are the ones above it.
    std::uint32_t unread = 0;
    if (s != 0) {
      std::uint32_t stop = 0;
      while (((s >> stop) & 1) == 0) ++stop;
      unread = 7 - stop;
    }
    unread_bits[s] = static_cast<std::uint8_t>(unread);
    std::uint32_t ones = 0;
    while (ones < unread && ((s >> (7 - ones)) & 1)) ++ones;
    state_ones[s] = static_cast<std::uint8_t>(ones);
    state_after[s] = (s != 0 && ones < unread) ? static_cast<std::uint8_t>(s << (ones + 1)) : 0;

    std::uint32_t fresh = 0;
    while (fresh < 8 && ((s >> (7 - fresh)) & 1)) ++fresh;
    fresh_ones[s] = static_cast<std::uint8_t>(fresh);
    // After the leading 1s and their 0, 7 − fresh bits remain, followed by the stop bit.
    fresh_after[s] = fresh < 8 ? static_cast<std::uint8_t>((s << (fresh + 1)) | (1u << fresh)) : 0;
  }
}

}  // namespace kobu::screen

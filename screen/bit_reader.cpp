/*
 * Fills the gamma look-up tables once, in the constructor: first the entries for each state byte
 * and fresh byte, then those for each 12-bit window of three codes.
 */
#include "screen/bit_reader.h"

#include "screen/codec_tables.h"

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
    // State 0xD0 holds data bits 110 and the stop bit: two 1s, then a shift by 3 past the 0 leaves
    // 0x80, used up.
    state_after[s] = (s != 0 && ones < unread) ? static_cast<std::uint8_t>(s << (ones + 1)) : 0;

    std::uint32_t fresh = 0;
    while (fresh < 8 && ((s >> (7 - fresh)) & 1)) ++fresh;
    fresh_ones[s] = static_cast<std::uint8_t>(fresh);
    // After the leading 1s and their 0, 7 − fresh bits remain, followed by the stop bit.
    fresh_after[s] = fresh < 8 ? static_cast<std::uint8_t>((s << (fresh + 1)) | (1u << fresh)) : 0;
  }

  for (std::uint32_t bits = 0; bits < delta_bits.size(); ++bits) {
    std::uint32_t used = 0, sum = 0;
    const auto bit = [&](std::uint32_t k) { return (bits >> (kDeltaPeekBits - 1 - k)) & 1; };
    bool whole = true;
    for (const std::uint32_t scale : {65536u, 256u, 1u}) {
      std::uint32_t ones = 0;
      while (used + ones < kDeltaPeekBits && bit(used + ones)) ++ones;
      const std::uint32_t n = ones + 1;
      // A code that would run past the window leaves the entry's length at 0.
      if (used + ones + 1 + n > kDeltaPeekBits) {
        whole = false;
        break;
      }
      used += ones + 1;
      std::uint32_t value = 1;
      for (std::uint32_t k = 0; k < n; ++k) value = value * 2 + bit(used + k);
      used += n;
      // Negative values wrap modulo 2^32: bits 00 00 01 give 0, 0, −1, so the sum is 0xFFFFFFFF
      // and the length 6, whatever the last six bits are.
      sum += static_cast<std::uint32_t>(zigzag(value)) * scale;
    }
    if (whole) {
      delta_bits[bits] = static_cast<std::uint8_t>(used);
      delta_sums[bits] = sum;
    }
  }
}

}  // namespace kobu::screen

/*
 * Writes the pieces of an FD or FE stream on top of the gamma code. Differences, positions and run
 * lengths are first mapped to numbers of at least 2, the smallest the code takes.
 */
#include "tools/img/stream_writer.h"

namespace kobu::tools {

// n is the index of the top set bit. For 5 it is 2, giving a 1, the closing 0 and the low bits 01;
// the top bit itself is implied and not written.
void BitWriter::gamma(std::uint32_t v) {
  std::uint32_t n = 0;
  while ((v >> (n + 1)) != 0) ++n;
  for (std::uint32_t k = 1; k < n; ++k) bit(1);
  bit(0);
  bits(v, n);
}

void BitWriter::deltas(const std::int32_t (&d)[3]) {
  for (std::int32_t c : d) gamma(zigzag_value(c));
}

void BitWriter::position(std::int64_t i, std::int64_t s, std::int64_t width) {
  const PositionCode c = position_code(i, s, width);
  gamma(c.g1);
  gamma(c.g2);
}

PositionCode position_code(std::int64_t i, std::int64_t s, std::int64_t width) {
  const std::int64_t d = i - s;
  const std::int64_t q = d / width, rem = d % width;
  // An odd g1 with g2 = 2 means the same column. A source to the left has an even g1, one to the
  // right an odd g1 with g2 of at least 3, so the forms never clash.
  if (rem == 0) return {static_cast<std::uint32_t>(2 * q + 1), 2};
  // Either this row distance with the source to the left, or one more row with it to the
  // right.
  const PositionCode left{static_cast<std::uint32_t>(q == 0 ? 2 : 2 * q + 2), static_cast<std::uint32_t>(1 + rem)};
  const PositionCode right{static_cast<std::uint32_t>(2 * q + 3), static_cast<std::uint32_t>(width - rem + 2)};
  // With width 100 and distance 297, left is (6, 98) at 16 bits and right is (7, 5) at 8, so right
  // is taken. A tie goes to left.
  return gamma_bits(left.g1) + gamma_bits(left.g2) <= gamma_bits(right.g1) + gamma_bits(right.g2) ? left : right;
}

std::vector<std::uint8_t> picture_header(char letter, bool alpha, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> h(16, 0);
  h[0] = 'F';
  h[1] = static_cast<std::uint8_t>(letter);
  h[2] = alpha ? 32 : 24;
  h[4] = static_cast<std::uint8_t>(width);
  h[5] = static_cast<std::uint8_t>(width >> 8);
  h[6] = static_cast<std::uint8_t>(height);
  h[7] = static_cast<std::uint8_t>(height >> 8);
  return h;
}

void write_alpha_plane(BitWriter& out, const std::vector<std::uint8_t>& alpha) {
  if (alpha.empty()) {
    // The plane is read at least once: one run into the spare entries.
    out.bits(0, 8);
    out.gamma(2);
    return;
  }
  for (std::size_t j = 0; j < alpha.size();) {
    // The run stops at kMaxGammaValue - 1 because len + 1 is what gets written; a longer run
    // continues as another one.
    std::size_t len = 1;
    while (j + len < alpha.size() && alpha[j + len] == alpha[j] && std::int64_t(len) < kMaxGammaValue - 1) ++len;
    out.bits(alpha[j], 8);
    out.gamma(static_cast<std::uint32_t>(len + 1));
    j += len;
  }
}

}  // namespace kobu::tools

#pragma once
// Writing FD and FE streams: bits most significant first, the gamma code and what is built
// from it (colour differences, source positions, alpha runs), the header, and the sizes
// of all of these in bits for the encoders' choices.
#include <bit>
#include <cstdint>
#include <vector>

namespace kobu::tools {

class BitWriter {
 public:
  void bits(std::uint32_t value, std::uint32_t n) {
    for (std::uint32_t i = n; i-- > 0;) bit((value >> i) & 1);
  }
  void bit(std::uint32_t b) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (used_ % 8));
    ++used_;
  }
  // v >= 2, below 2^24.
  void gamma(std::uint32_t v);
  // Three zigzag-coded channel differences.
  void deltas(const std::int32_t (&d)[3]);
  // The source index s < i of a copy, as a row distance and a column offset.
  void position(std::int64_t i, std::int64_t s, std::int64_t width);

  std::size_t bit_count() const { return used_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// Bits of the gamma code of v >= 2.
inline std::uint32_t gamma_bits(std::uint32_t v) { return 2 * (static_cast<std::uint32_t>(std::bit_width(v)) - 1); }
inline std::uint32_t zigzag_value(std::int32_t d) {
  return d >= 0 ? 2 * static_cast<std::uint32_t>(d) + 2 : 2 * static_cast<std::uint32_t>(-static_cast<std::int64_t>(d)) + 1;
}
inline std::uint32_t delta_bits(std::int32_t d) { return gamma_bits(zigzag_value(d)); }

// The cheapest channel differences (dR, dG, dB) that turn `predicted` into `target` as
// the decoder adds them: one 32-bit sum, borrows crossing the channels. Their bit count.
inline std::uint32_t best_deltas(std::uint32_t predicted, std::uint32_t target, std::int32_t (&d)[3]) {
  const std::uint32_t diff = target - predicted;
  std::uint32_t best = UINT32_MAX;
  // Blue and green each take one of the two residues nearest zero; red takes the rest,
  // which only matters modulo 2^16.
  const std::int32_t b0 = static_cast<std::int32_t>(diff & 255);
  for (std::int32_t b = b0; b >= b0 - 256; b -= 256) {
    const std::uint32_t rest1 = (diff - static_cast<std::uint32_t>(b)) >> 8;
    const std::int32_t g0 = static_cast<std::int32_t>(rest1 & 255);
    for (std::int32_t g = g0; g >= g0 - 256; g -= 256) {
      const std::uint32_t rest2 = ((rest1 - static_cast<std::uint32_t>(g)) >> 8) & 0xFFFF;
      const std::int32_t r = rest2 >= 0x8000 ? static_cast<std::int32_t>(rest2) - 0x10000 : static_cast<std::int32_t>(rest2);
      const std::uint32_t cost = delta_bits(r) + delta_bits(g) + delta_bits(b);
      if (cost < best) {
        best = cost;
        d[0] = r;
        d[1] = g;
        d[2] = b;
      }
    }
  }
  return best;
}
inline std::uint32_t deltas_cost(std::uint32_t predicted, std::uint32_t target) {
  std::int32_t d[3];
  return best_deltas(predicted, target, d);
}

// The two gamma values of a position, cheapest first choice.
struct PositionCode {
  std::uint32_t g1, g2;
};
PositionCode position_code(std::int64_t i, std::int64_t s, std::int64_t width);
inline std::uint32_t position_bits(std::int64_t i, std::int64_t s, std::int64_t width) {
  const PositionCode c = position_code(i, s, width);
  return gamma_bits(c.g1) + gamma_bits(c.g2);
}

// The largest run length a gamma value can carry.
inline constexpr std::int64_t kMaxGammaValue = (std::int64_t{1} << 24) - 1;

// "F", the letter, the depth code (32 with an alpha plane, else 24), W and H.
std::vector<std::uint8_t> picture_header(char letter, bool alpha, std::int32_t width, std::int32_t height);

// Runs of equal alpha over `alpha` (in decoding order), covering all of it.
void write_alpha_plane(BitWriter& out, const std::vector<std::uint8_t>& alpha);

}  // namespace kobu::tools

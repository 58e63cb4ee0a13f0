#pragma once
// Hand-made FD and FE files: a bit writer (most significant bit first) with the gamma code,
// and the 16-byte header.
#include <cstdint>
#include <string>
#include <vector>

namespace kobu::screen::testing {

class Bits {
 public:
  // `text` of '0' and '1' characters; other characters are ignored (spaces for reading).
  Bits& raw(const std::string& text) {
    for (char c : text)
      if (c == '0' || c == '1') bit(c == '1');
    return *this;
  }
  Bits& bits(std::uint32_t value, int n) {
    for (int i = n - 1; i >= 0; --i) bit((value >> i) & 1);
    return *this;
  }
  // The gamma code of v >= 2: n − 1 ones, a zero, then the n bits below the top bit.
  Bits& gamma(std::uint32_t v) {
    int n = 0;
    while ((v >> (n + 1)) != 0) ++n;
    for (int i = 0; i < n - 1; ++i) bit(true);
    bit(false);
    return bits(v, n);
  }
  // A signed difference, zigzag-coded: 0, −1, 1, −2, ... are 2, 3, 4, 5, ...
  Bits& delta(std::int32_t d) { return gamma(d >= 0 ? std::uint32_t(2 * d + 2) : std::uint32_t(-2 * d + 1)); }
  Bits& deltas(std::int32_t r, std::int32_t g, std::int32_t b) { return delta(r).delta(g).delta(b); }
  Bits& rgb(std::uint32_t colour) { return bits(colour & 0xFFFFFF, 24); }
  // A source position: row distance dy >= 0 and column offset dx (dy = 0 needs dx <= −1).
  Bits& position(std::int32_t dx, std::int32_t dy) {
    if (dx >= 0) return gamma(std::uint32_t(2 * dy + 1)).gamma(std::uint32_t(dx + 2));
    return gamma(std::uint32_t(2 * dy + 2)).gamma(std::uint32_t(1 - dx));
  }
  void bit(bool b) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (b) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
    ++used_;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::size_t bit_count() const { return used_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t used_ = 0;
};

// Header + stream: "F", the format letter, the depth code, W and H.
inline std::vector<std::uint8_t> picture_file(char letter, std::int8_t depth, std::uint16_t w, std::uint16_t h,
                                              const Bits& stream) {
  std::vector<std::uint8_t> file = {'F', static_cast<std::uint8_t>(letter), static_cast<std::uint8_t>(depth), 0,
                                    static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                    static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8)};
  file.resize(16, 0);
  file.insert(file.end(), stream.bytes().begin(), stream.bytes().end());
  return file;
}

}  // namespace kobu::screen::testing

#pragma once
// Lookup tables the drawing loops use instead of square roots and random numbers. Built
// once when the frame library starts and read-only afterwards.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kobu::gfx {

// The C library's linear-congruential generator, as the dissolve order was made with it.
class CrtRandom {
 public:
  explicit CrtRandom(std::uint32_t seed) : state_(seed) {}
  std::int32_t next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<std::int32_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_;
};

struct StartupTables {
  StartupTables();

  // Entry i: the largest r with r × r <= 64 × i (0 to 255).
  std::array<std::uint8_t, 1024> sqrt_table{};
  // A permutation of 0..255 that spreads the thresholds of a 16 × 16 dissolve tile.
  std::array<std::int32_t, 256> dissolve_order{};
};

// The largest r with r × r ≤ v, by `sqrt_table` (0 ≤ v ≤ 65025 for mixes of bytes; anything
// else is held to the table's range): for v ≤ 1023 the entry of v over 8, above that the
// entry of v / 64, one more when r × (r + 2) < v.
inline std::int32_t table_isqrt(const StartupTables& t, std::int64_t v) {
  v = v < 0 ? 0 : v > 65535 ? 65535 : v;
  if (v <= 1023) return t.sqrt_table[static_cast<std::size_t>(v)] >> 3;
  std::int32_t r = t.sqrt_table[static_cast<std::size_t>(v >> 6)];
  if (r * (r + 2) < v) ++r;
  return r;
}

}  // namespace kobu::gfx

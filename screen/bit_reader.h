#pragma once
// The bit stream of FD and FE pictures: bits taken from each byte most significant first,
// and the universal gamma code read through start-up tables, one look-up per byte of
// prefix. Reads never go past the end of the buffer: a read that would sets `failed` and
// yields zero bits.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kobu::screen {

// The reader keeps the unread bits of the current byte in a state byte: those bits, most
// significant first, then a 1 stop bit, then zeros. 0x80 means the byte is used up.
inline constexpr std::uint8_t kUsedUp = 0x80;

// The largest gamma prefix (number of 1 bits) the format uses: values below 2^24.
inline constexpr std::uint32_t kMaxGammaPrefix = 22;

struct GammaTables {
  GammaTables();

  // For a state byte: its leading 1 data bits, and the state after the 0 that ends them;
  // 0 when the 1s run into the stop bit (the prefix goes on in the next byte).
  std::array<std::uint8_t, 256> state_ones{};
  std::array<std::uint8_t, 256> state_after{};
  // For a fresh byte: its leading 1 bits, and the state after the terminating 0; 0 for 0xFF.
  std::array<std::uint8_t, 256> fresh_ones{};
  std::array<std::uint8_t, 256> fresh_after{};
  // For a state byte: how many data bits are still unread.
  std::array<std::uint8_t, 256> unread_bits{};
};

class BitReader {
 public:
  BitReader(const GammaTables& tables, const std::uint8_t* begin, const std::uint8_t* end)
      : tables_(tables), next_(begin), end_(end) {}

  std::uint32_t read_bit() {
    if (state_ == kUsedUp) {
      const std::uint32_t b = fetch();
      state_ = static_cast<std::uint8_t>((b << 1) | 1);
      return b >> 7;
    }
    const std::uint32_t bit = state_ >> 7;
    state_ = static_cast<std::uint8_t>(state_ << 1);
    return bit;
  }

  // n bits (0 to 24), the first one read the most significant.
  std::uint32_t read_bits(std::uint32_t n) {
    const std::uint32_t k = tables_.unread_bits[state_];
    if (n <= k) {
      const std::uint32_t v = n ? std::uint32_t{state_} >> (8 - n) : 0;
      state_ = static_cast<std::uint8_t>(std::uint32_t{state_} << n);
      return v;
    }
    std::uint32_t v = k ? std::uint32_t{state_} >> (8 - k) : 0;
    n -= k;
    state_ = kUsedUp;
    for (; n >= 8; n -= 8) v = (v << 8) | fetch();
    if (n > 0) {
      const std::uint32_t b = fetch();
      v = (v << n) | (b >> (8 - n));
      state_ = static_cast<std::uint8_t>((b << n) | (1u << (n - 1)));
    }
    return v;
  }

  // A gamma value (>= 2): u 1 bits and a 0, then n = u + 1 bits; the value is 2^n plus
  // those bits. 0, and `failed`, when the prefix is longer than the format allows.
  std::uint32_t read_gamma() {
    std::uint32_t u = tables_.state_ones[state_];
    std::uint8_t after = tables_.state_after[state_];
    while (after == 0) {
      const std::uint32_t b = fetch();
      u += tables_.fresh_ones[b];
      after = tables_.fresh_after[b];
      if (u > kMaxGammaPrefix || failed_) {
        failed_ = true;
        return 0;
      }
    }
    state_ = after;
    if (u > kMaxGammaPrefix) {
      failed_ = true;
      return 0;
    }
    const std::uint32_t n = u + 1;
    return (1u << n) + read_bits(n);
  }

  bool failed() const { return failed_; }

 private:
  std::uint32_t fetch() {
    if (next_ == end_) {
      failed_ = true;
      return 0;
    }
    return *next_++;
  }

  const GammaTables& tables_;
  const std::uint8_t* next_;
  const std::uint8_t* end_;
  std::uint8_t state_ = kUsedUp;
  bool failed_ = false;
};

}  // namespace kobu::screen

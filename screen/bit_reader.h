#pragma once
// The bit stream of FD and FE pictures: bits taken from each byte most significant first,
// and the universal gamma code. Reads never go past the end of the buffer: a read that
// would sets `failed` and yields zero bits.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

  // For the next 12 bits of a stream: when three whole gamma codes lie in them, their
  // lengths together, and their signed values (0, −1, 1, −2, ...) as the one 32-bit sum of a
  // colour difference, red × 65536 + green × 256 + blue; a length of 0 otherwise. Most
  // differences of a picture take fewer than 12 bits, so this reads them in one look-up.
  static constexpr std::uint32_t kDeltaPeekBits = 12;
  std::array<std::uint8_t, 1u << kDeltaPeekBits> delta_bits{};
  std::array<std::uint32_t, 1u << kDeltaPeekBits> delta_sums{};
};

// The reader keeps up to 64 bits of the stream in a word, the next bit at the top, and
// refills it eight bytes at a time: a literal is one shift, a gamma prefix one count of
// leading ones. (The tables above describe the same code byte by byte; the codec's
// start-up makes them, and the tools read them.)
class BitReader {
 public:
  BitReader(const GammaTables& tables, const std::uint8_t* begin, const std::uint8_t* end)
      : tables_(tables), next_(begin), end_(end) {}

  const GammaTables& tables() const { return tables_; }

  std::uint32_t read_bit() { return read_bits(1); }

  // n bits (0 to 24), the first one read the most significant; 0, and `failed`, when the
  // stream has fewer left.
  std::uint32_t read_bits(std::uint32_t n) {
    if (n == 0) return 0;
    if (count_ < n) {
      refill();
      if (count_ < n) return fail();
    }
    const auto v = static_cast<std::uint32_t>(buffer_ >> (64 - n));
    buffer_ <<= n;
    count_ -= n;
    return v;
  }

  // A gamma value (>= 2): u 1 bits and a 0, then n = u + 1 bits; the value is 2^n plus
  // those bits. 0, and `failed`, when the prefix is longer than the format allows or the
  // stream ends inside the code.
  std::uint32_t read_gamma() {
    // The longest code, 2 × 22 + 2 bits, fits in what a refill leaves.
    if (count_ < 2 * kMaxGammaPrefix + 2) refill();
    // Below count_ the word holds the stream's next bits or zeros past its end, so the
    // ones counted are the stream's own.
    const auto u = static_cast<std::uint32_t>(std::countl_one(buffer_));
    const std::uint32_t n = u + 1;
    if (u > kMaxGammaPrefix || u + 1 + n > count_) return fail();
    buffer_ <<= u + 1;
    const auto v = static_cast<std::uint32_t>(buffer_ >> (64 - n));
    buffer_ <<= n;
    count_ -= u + 1 + n;
    return (1u << n) + v;
  }

  // The next n bits (1 to 24) without reading them, zeros past the stream's end; with
  // `available`, how many of them are the stream's.
  std::uint32_t peek(std::uint32_t n) {
    if (count_ < 2 * kMaxGammaPrefix + 2) refill();
    return static_cast<std::uint32_t>(buffer_ >> (64 - n));
  }
  std::uint32_t available() const { return count_; }
  // Passes over n bits a peek has shown to be available.
  void skip(std::uint32_t n) {
    buffer_ <<= n;
    count_ -= n;
  }

  bool failed() const { return failed_; }

 private:
  // Tops the word up to at least 57 bits while the stream lasts.
  void refill() {
    if (end_ - next_ >= 8) {
      std::uint64_t word;
      std::memcpy(&word, next_, 8);
      if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
      buffer_ |= word >> count_;
      next_ += (63 - count_) >> 3;
      count_ |= 56;
      return;
    }
    while (count_ <= 56 && next_ != end_) {
      buffer_ |= std::uint64_t{*next_++} << (56 - count_);
      count_ += 8;
    }
  }

  std::uint32_t fail() {
    failed_ = true;
    return 0;
  }

  const GammaTables& tables_;
  const std::uint8_t* next_;
  const std::uint8_t* end_;
  // The next count_ bits of the stream from the top; below them the bits that follow in the
  // stream (a refill writes them again where they are) or zeros past its end.
  std::uint64_t buffer_ = 0;
  std::uint32_t count_ = 0;
  bool failed_ = false;
};

}  // namespace kobu::screen

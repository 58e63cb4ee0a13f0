#pragma once
// Takes fields off the front of a fuzz input: numbers in little-endian order, then the
// rest. Reads past the end give zeros, so every input, however short, means something.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kobu::fuzz {

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint32_t u8() { return take(1); }
  std::uint32_t u16() { return take(2); }
  std::uint32_t u32() { return take(4); }
  std::int32_t i32() { return static_cast<std::int32_t>(take(4)); }
  // The next `n` bytes (fewer at the end).
  std::span<const std::uint8_t> bytes(std::size_t n) {
    const std::size_t k = std::min(n, size_ - at_);
    const std::span<const std::uint8_t> part(data_ + at_, k);
    at_ += k;
    return part;
  }
  std::span<const std::uint8_t> rest() { return bytes(size_ - at_); }
  std::size_t left() const { return size_ - at_; }

 private:
  std::uint32_t take(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++at_)
      if (at_ < size_) v |= static_cast<std::uint32_t>(data_[at_]) << (8 * i);
    at_ = std::min(at_, size_);
    return v;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace kobu::fuzz

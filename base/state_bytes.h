#pragma once
// The bytes of a save state: what each subsystem writes about itself and reads back. All
// numbers are little-endian. The reader never reads past its bytes: once a read would, it
// is marked failed and every further read gives zeros, so a subsystem reads its whole part,
// then asks ok() before it changes anything.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::base {

class StateWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u32(std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
  void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
  // Raw bytes, their length first.
  void block(std::span<const std::uint8_t> data) {
    u32(static_cast<std::uint32_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  void text(std::string_view s) { block({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}); }
  void raw(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class StateReader {
 public:
  explicit StateReader(std::span<const std::uint8_t> data) : data_(data) {}

  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  // Marks the reading failed (a value read is outside what it may be).
  void fail() { ok_ = false; }
  // Fails unless `condition` holds; returns it.
  bool expect(bool condition) {
    if (!condition) ok_ = false;
    return condition;
  }

  std::uint8_t u8() {
    if (!take(1)) return 0;
    return data_[pos_ - 1];
  }
  std::uint32_t u32() {
    if (!take(4)) return 0;
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | data_[pos_ - 4 + static_cast<std::size_t>(k)];
    return v;
  }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64() {
    const std::uint64_t low = u32();
    return low | (std::uint64_t{u32()} << 32);
  }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
  float f32() { return std::bit_cast<float>(u32()); }
  // A count of items of `item_size` bytes each that are to follow: failed (0) when it is
  // above `max` or more than the bytes left could hold.
  std::size_t count(std::size_t max, std::size_t item_size = 1) {
    const std::uint32_t n = u32();
    if (!ok_ || n > max || (item_size > 0 && n > remaining() / item_size)) {
      ok_ = false;
      return 0;
    }
    return n;
  }
  // A length-prefixed block of at most `max` bytes.
  std::span<const std::uint8_t> block(std::size_t max) {
    const std::size_t n = count(max);
    return raw(n);
  }
  std::string text(std::size_t max) {
    const std::span<const std::uint8_t> b = block(max);
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  std::span<const std::uint8_t> raw(std::size_t n) {
    if (!take(n)) return {};
    return data_.subspan(pos_ - n, n);
  }

 private:
  bool take(std::size_t n) {
    if (!ok_ || n > data_.size() - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace kobu::base

#include "data/scrambled_encoding.h"

#include <array>
#include <new>

namespace kobu::data {
namespace {

// Collects the stream, XORed with the key, and hands it on in pieces of at least N bytes.
// Bytes are counted after every position-list entry, and an entry of a contents of N bytes
// is at most N / 254 + 2 bytes long, so a buffer of 2 x N never overflows.
class StagedWriter {
 public:
  StagedWriter(std::size_t n, std::uint8_t key, const ByteSink& sink)
      : buffer_(2 * n), piece_(n), key_(key), sink_(sink) {}

  void put(std::uint8_t b) { buffer_[used_++] = static_cast<std::uint8_t>(b ^ key_); }
  // After each entry: a full piece goes out.
  void collected() {
    if (used_ >= piece_) flush();
  }
  // Hands over what is collected; false once the sink has refused a piece.
  bool flush() {
    if (ok_ && used_ > 0) ok_ = sink_(std::span<const std::uint8_t>(buffer_.data(), used_));
    used_ = 0;
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  std::size_t piece_;
  std::uint8_t key_;
  const ByteSink& sink_;
  bool ok_ = true;
};

void put_distance(StagedWriter& out, std::int64_t d) {
  if (d < 255) {
    out.put(static_cast<std::uint8_t>(d));
    return;
  }
  for (std::int64_t m = (d - 255) / 254 + 1; m > 0; --m) out.put(255);
  out.put(static_cast<std::uint8_t>((d - 255) % 254 + 1));
}

bool write_stream(std::span<const std::uint8_t> contents, const ByteSink& sink) {
  const std::int64_t n = static_cast<std::int64_t>(contents.size());
  if (n == 0) {
    const std::array<std::uint8_t, 4> header{};
    return sink(header);
  }
  const auto key = static_cast<std::uint8_t>(n & 0xFF);
  // The positions of each byte value in ascending order, by counting them first.
  std::array<std::int32_t, 257> start{};
  for (const std::uint8_t b : contents) ++start[b + 1];
  for (std::size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
  std::vector<std::int32_t> positions(static_cast<std::size_t>(n));
  std::array<std::int32_t, 256> next{};
  for (std::size_t v = 0; v < next.size(); ++v) next[v] = start[v];
  for (std::int32_t p = 0; p < n; ++p) positions[static_cast<std::size_t>(next[contents[static_cast<std::size_t>(p)]]++)] = p;

  StagedWriter out(static_cast<std::size_t>(n), key, sink);
  for (int shift = 0; shift < 32; shift += 8) {
    out.put(static_cast<std::uint8_t>((n >> shift) & 0xFF));
    out.collected();
  }
  for (std::size_t v = 0; v < 256 && out.ok(); ++v) {
    std::int64_t previous = -1;
    for (std::int32_t k = start[v]; k < start[v + 1]; ++k) {
      const std::int32_t p = positions[static_cast<std::size_t>(k)];
      put_distance(out, p - previous);
      previous = p;
      out.collected();
    }
    out.put(0);
    out.collected();
  }
  out.put(0);
  return out.flush();
}

}  // namespace

bool write_scrambled(std::span<const std::uint8_t> contents, const ByteSink& sink) {
  if (static_cast<std::int64_t>(contents.size()) >= kScrambledLimit) return false;
  try {
    return write_stream(contents, sink);
  } catch (const std::bad_alloc&) {
    return false;  // no room for the position lists: nothing more is written
  }
}

std::vector<std::uint8_t> encode_scrambled(std::span<const std::uint8_t> contents) {
  std::vector<std::uint8_t> stored;
  write_scrambled(contents, [&stored](std::span<const std::uint8_t> piece) {
    stored.insert(stored.end(), piece.begin(), piece.end());
    return true;
  });
  return stored;
}

DecodeResult decode_scrambled(std::span<const std::uint8_t> stored, std::vector<std::uint8_t>& contents) {
  contents.clear();
  if (stored.size() < 4) return DecodeResult::Garbled;
  // The high byte of N is 0, so its stored form is the key itself.
  const std::uint8_t key = stored[3];
  std::int64_t n = 0;
  for (int i = 0; i < 3; ++i) n |= static_cast<std::int64_t>(stored[static_cast<std::size_t>(i)] ^ key) << (8 * i);
  if (n == 0) return DecodeResult::Empty;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(n), 0);
  std::size_t at = 4;
  for (int v = 0; v < 256; ++v) {
    // Runs of 255 move q by 254 each without naming a position; q stays far inside 64
    // bits for any file.
    std::int64_t q = -1;
    for (;;) {
      if (at >= stored.size()) return DecodeResult::Garbled;
      const std::uint8_t d = stored[at++] ^ key;
      if (d == 0) break;
      if (d == 255) {
        q += 254;
        continue;
      }
      q += d;
      if (q >= n) return DecodeResult::Garbled;
      out[static_cast<std::size_t>(q)] = static_cast<std::uint8_t>(v);
    }
  }
  contents = std::move(out);
  return DecodeResult::Decoded;
}

}  // namespace kobu::data

#include "audio/sample_conversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kobu::audio {

std::int16_t unity_gain_sample(float v) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  const bool negative = (bits >> 31) != 0;
  const std::int32_t exponent = static_cast<std::int32_t>((bits >> 23) & 0xFF);
  // Exponent 127 is 1.0; 112 is 2^-15.
  if (exponent < 112) return 0;
  if (exponent >= 127) return negative ? -32767 : 32767;
  const std::uint32_t mantissa = (bits & 0x7FFFFF) | 0x800000;
  // |v| × 2^15 = mantissa × 2^(exponent − 127 − 23 + 15).
  const auto magnitude = static_cast<std::int32_t>(mantissa >> (135 - exponent));
  return static_cast<std::int16_t>(negative ? -magnitude : magnitude);
}

std::int16_t gain_sample(float v, std::int32_t gain) {
  const double scaled = static_cast<double>(v) * 32767.0 * static_cast<double>(gain);
  if (std::isnan(scaled)) return 0;
  return static_cast<std::int16_t>(std::clamp(std::trunc(scaled), -32768.0, 32767.0));
}

void SectionWriter::copy_in(std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t count) {
  if (offset < bytes1_) {
    const std::uint32_t first = std::min(count, bytes1_ - offset);
    std::memcpy(part1_ + offset, bytes, first);
    bytes += first;
    count -= first;
    offset = bytes1_;
  }
  if (count > 0) std::memcpy(part2_ + (offset - bytes1_), bytes, count);
}

void SectionWriter::zero_from(std::uint32_t offset) {
  if (offset < bytes1_) {
    std::memset(part1_ + offset, 0, bytes1_ - offset);
    offset = bytes1_;
  }
  if (offset < size()) std::memset(part2_ + (offset - bytes1_), 0, size() - offset);
}

void convert_frames(const float* left, const float* right, std::size_t stride, std::size_t frames,
                    std::int32_t gain, SectionWriter& out, std::uint32_t offset) {
  auto sample = [gain](float v) {
    return static_cast<std::uint16_t>(gain == 1 ? unity_gain_sample(v) : gain_sample(v, gain));
  };
  auto put = [&](std::uint8_t* to, std::size_t i) {
    const std::uint16_t l = sample(left[i * stride]), r = sample(right[i * stride]);
    to[0] = static_cast<std::uint8_t>(l);
    to[1] = static_cast<std::uint8_t>(l >> 8);
    to[2] = static_cast<std::uint8_t>(r);
    to[3] = static_cast<std::uint8_t>(r >> 8);
  };
  // Frames that lie in one part are written in place; a frame split by the parts' border
  // goes through copy_in.
  for (std::size_t i = 0; i < frames;) {
    const std::uint32_t at = offset + static_cast<std::uint32_t>(4 * i);
    std::uint8_t* run = out.run_at(at);
    const std::size_t fit = std::min<std::size_t>(frames - i, out.run_bytes(at) / 4);
    if (run != nullptr && fit > 0) {
      for (std::size_t j = 0; j < fit; ++j) put(run + 4 * j, i + j);
      i += fit;
      continue;
    }
    std::uint8_t frame[4];
    put(frame, i);
    out.copy_in(at, frame, 4);
    ++i;
  }
}

}  // namespace kobu::audio

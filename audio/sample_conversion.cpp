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
  const std::uint32_t mantissa = (bits & 0x7FFFFF) | 0x800000;
  // |v| × 2^15 = mantissa × 2^(exponent − 127 − 23 + 15), for exponents 112 to 126.
  const std::int32_t shift = std::clamp(135 - exponent, 9, 31);
  std::int32_t magnitude = static_cast<std::int32_t>(mantissa >> shift);
  magnitude = exponent < 112 ? 0 : (exponent >= 127 ? 32767 : magnitude);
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

void SectionWriter::silence_from(std::uint32_t offset, std::uint8_t silence) {
  if (offset < bytes1_) {
    std::memset(part1_ + offset, silence, bytes1_ - offset);
    offset = bytes1_;
  }
  if (offset < size()) std::memset(part2_ + (offset - bytes1_), silence, size() - offset);
}

namespace {

// The bit rule's result by arithmetic the compiler can vectorise: for |v| from 2^-15 to
// below 1 the product with 2^15 is exact and its truncation is the rule's; smaller values
// truncate to 0, larger ones are limited to ±32767, and NaN (exponent 255) takes the
// limit of its sign as the rule does.
inline std::int32_t unity_gain_arithmetic(float v) {
  const float scaled = v * 32768.0f;
  const float limited = scaled > 32767.0f ? 32767.0f : (scaled < -32767.0f ? -32767.0f : scaled);
  const std::int32_t nan_limit = (std::bit_cast<std::int32_t>(v) >> 31) | 1;  // −1 or 1 by the sign
  return v != v ? nan_limit * 32767 : static_cast<std::int32_t>(limited);
}

inline void put_frame(std::uint8_t* to, std::int32_t l, std::int32_t r) {
  const std::uint32_t frame = (static_cast<std::uint32_t>(l) & 0xFFFF) | (static_cast<std::uint32_t>(r) << 16);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to, &frame, 4);
  } else {
    to[0] = static_cast<std::uint8_t>(frame);
    to[1] = static_cast<std::uint8_t>(frame >> 8);
    to[2] = static_cast<std::uint8_t>(frame >> 16);
    to[3] = static_cast<std::uint8_t>(frame >> 24);
  }
}

// kStride 0 stands for any stride; 1, the decoder's own arrays, is the common case.
template <bool kUnity, std::size_t kStride>
void put_frames(std::uint8_t* to, const float* left, const float* right, std::size_t any_stride, std::size_t frames,
                std::int32_t gain) {
  const std::size_t stride = kStride != 0 ? kStride : any_stride;
  for (std::size_t i = 0; i < frames; ++i, to += 4) {
    const float lv = left[i * stride], rv = right[i * stride];
    if constexpr (kUnity) put_frame(to, unity_gain_arithmetic(lv), unity_gain_arithmetic(rv));
    else put_frame(to, gain_sample(lv, gain), gain_sample(rv, gain));
  }
}

void put_frames(std::uint8_t* to, const float* left, const float* right, std::size_t stride, std::size_t frames,
                std::int32_t gain) {
  if (gain != 1) put_frames<false, 0>(to, left, right, stride, frames, gain);
  else if (stride == 1) put_frames<true, 1>(to, left, right, stride, frames, gain);
  else put_frames<true, 0>(to, left, right, stride, frames, gain);
}

}  // namespace

void convert_frames(const float* left, const float* right, std::size_t stride, std::size_t frames,
                    std::int32_t gain, SectionWriter& out, std::uint32_t offset) {
  // Frames that lie in one part are written in place; a frame split by the parts' border
  // goes through copy_in.
  for (std::size_t i = 0; i < frames;) {
    const std::uint32_t at = offset + static_cast<std::uint32_t>(4 * i);
    std::uint8_t* run = out.run_at(at);
    const std::size_t fit = std::min<std::size_t>(frames - i, out.run_bytes(at) / 4);
    if (run != nullptr && fit > 0) {
      put_frames(run, left + i * stride, right + i * stride, stride, fit, gain);
      i += fit;
      continue;
    }
    std::uint8_t frame[4];
    put_frames(frame, left + i * stride, right + i * stride, stride, 1, gain);
    out.copy_in(at, frame, 4);
    ++i;
  }
}

}  // namespace kobu::audio

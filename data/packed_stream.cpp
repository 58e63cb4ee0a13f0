#include "data/packed_stream.h"

#include <bit>
#include <cstring>

namespace kobu::data {
namespace {

// Slack the fast loop keeps at both ends. Each step loads 8 input bytes and stores them
// as they are, moves past those before the first 0xFF, then decodes the token at that
// 0xFF (its second byte is at most the 9th input byte) and copies a back-reference as one
// 8-byte block (distance 6 or more) or six single bytes, whatever its real length. So a
// step touches at most 9 input and 15 output bytes; bytes written past the real end of
// a token are overwritten by the tokens that follow.
constexpr std::size_t kInputSlack = 9;
constexpr std::size_t kOutputSlack = 16;
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

}  // namespace

UnpackResult unpack_member(const std::uint8_t* packed, std::size_t packed_size, std::uint8_t* output,
                           std::size_t output_size) noexcept {
  const std::uint8_t* in = packed;
  const std::uint8_t* const in_end = packed + packed_size;
  std::uint8_t* out = output;
  std::uint8_t* const out_end = output + output_size;

  // While that much is left at both ends no step can pass either, so only the
  // back-reference distance needs checking. Literal runs go 8 bytes at a time.
  if constexpr (std::endian::native == std::endian::little) {
    if (packed_size >= kInputSlack && output_size >= kOutputSlack) {
      const std::uint8_t* const in_fast_end = in_end - kInputSlack;
      std::uint8_t* const out_fast_end = out_end - kOutputSlack;
      while (in <= in_fast_end && out <= out_fast_end) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        std::memcpy(out, in, sizeof word);
        // A zero byte of ~word is an escape byte of word; the lowest flag is exact.
        const std::uint64_t inverted = ~word;
        const std::uint64_t escapes = (inverted - kOnes) & ~inverted & kHighs;
        if (escapes == 0) {
          in += sizeof word;
          out += sizeof word;
          continue;
        }
        const auto literals = static_cast<std::size_t>(std::countr_zero(escapes) >> 3);
        in += literals;
        out += literals;
        const std::uint8_t c = in[1];
        in += 2;
        if (c == kEscapeByte) {
          *out++ = kEscapeByte;
          continue;
        }
        const std::size_t distance = reference_distance(c);
        if (distance > static_cast<std::size_t>(out - output)) {
          return {static_cast<std::size_t>(out - output), UnpackError::ReferenceBeforeStart};
        }
        const std::uint8_t* from = out - distance;
        if (distance >= kMaxMatchLength) {
          // The bytes the token needs all lie before `out`: one 8-byte load and store.
          std::uint64_t block;
          std::memcpy(&block, from, sizeof block);
          std::memcpy(out, &block, sizeof block);
        } else {
          // Overlapping: each byte may be one this copy has just written.
          for (std::size_t i = 0; i < kMaxMatchLength; ++i) out[i] = from[i];
        }
        out += reference_length(c);
      }
    }
  }

  // The last few tokens, each checked against both ends.
  while (in < in_end) {
    const std::uint8_t b = *in++;
    if (b != kEscapeByte) {
      if (out == out_end) return {output_size, UnpackError::OutputOverrun};
      *out++ = b;
      continue;
    }
    if (in == in_end) return {static_cast<std::size_t>(out - output), UnpackError::TruncatedEscape};
    const std::uint8_t c = *in++;
    if (c == kEscapeByte) {
      if (out == out_end) return {output_size, UnpackError::OutputOverrun};
      *out++ = kEscapeByte;
      continue;
    }
    const std::size_t distance = reference_distance(c);
    const std::size_t length = reference_length(c);
    const auto produced = static_cast<std::size_t>(out - output);
    if (distance > produced) return {produced, UnpackError::ReferenceBeforeStart};
    if (length > static_cast<std::size_t>(out_end - out)) return {produced, UnpackError::OutputOverrun};
    const std::uint8_t* from = out - distance;
    for (std::size_t i = 0; i < length; ++i) out[i] = from[i];
    out += length;
  }
  const auto produced = static_cast<std::size_t>(out - output);
  return {produced, produced == output_size ? UnpackError::None : UnpackError::OutputShort};
}

std::size_t unpack_prefix(const std::uint8_t* packed, std::size_t packed_size, std::uint8_t* output,
                          std::size_t output_size) noexcept {
  std::size_t in = 0, out = 0;
  while (in < packed_size && out < output_size) {
    const std::uint8_t b = packed[in++];
    if (b != kEscapeByte) {
      output[out++] = b;
      continue;
    }
    if (in == packed_size) break;
    const std::uint8_t c = packed[in++];
    if (c == kEscapeByte) {
      output[out++] = kEscapeByte;
      continue;
    }
    const std::size_t distance = reference_distance(c);
    if (distance > out) break;
    // Byte by byte: a length past the distance repeats what this copy has just written.
    for (std::size_t n = reference_length(c); n > 0 && out < output_size; --n, ++out)
      output[out] = output[out - distance];
  }
  return out;
}

}  // namespace kobu::data

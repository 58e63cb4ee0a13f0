#pragma once
// The packed form of an archive member: a stream of byte tokens.
//   b (b != 0xFF)   the literal byte b
//   0xFF 0xFF       the literal byte 0xFF
//   0xFF c          (c != 0xFF) copy (c & 3) + 3 bytes starting (c >> 2) + 1 bytes before
//                   the current end of the output, one byte at a time, so a length larger
//                   than the distance repeats (distance 1 repeats the last byte)
// Distance 64 with length 6 would need c = 0xFF and so cannot be written.
#include <cstddef>
#include <cstdint>

namespace kobu::data {

inline constexpr std::uint8_t kEscapeByte = 0xFF;
inline constexpr std::size_t kMinMatchLength = 3;
inline constexpr std::size_t kMaxMatchLength = 6;
inline constexpr std::size_t kMaxMatchDistance = 64;
// At the largest distance one length less, since its control byte would be the escape.
inline constexpr std::size_t kMaxLengthAtMaxDistance = kMaxMatchLength - 1;

// The control byte of a back-reference; distance 1..64, length 3..6, never 64 with 6.
constexpr std::uint8_t reference_control(std::size_t distance, std::size_t length) {
  return static_cast<std::uint8_t>((distance - 1) << 2 | (length - kMinMatchLength));
}
constexpr std::size_t reference_distance(std::uint8_t control) { return (control >> 2) + std::size_t{1}; }
constexpr std::size_t reference_length(std::uint8_t control) { return (control & 3u) + kMinMatchLength; }

enum class UnpackError {
  None,
  TruncatedEscape,       // the stream ends right after a lone 0xFF
  ReferenceBeforeStart,  // a back-reference reaches before the first output byte
  OutputOverrun,         // the stream holds more than the output has room for
  OutputShort,           // the stream ends before the output is full
};

struct UnpackResult {
  std::size_t produced = 0;  // bytes written to the output, also on an error
  UnpackError error = UnpackError::None;
};

// Unpacks the whole stream into exactly `output_size` bytes. A stream that does not fill
// the output exactly is an error, as is any malformed token; nothing is ever read or
// written outside the two buffers. On an error the output holds unspecified bytes.
UnpackResult unpack_member(const std::uint8_t* packed, std::size_t packed_size, std::uint8_t* output,
                           std::size_t output_size) noexcept;

// The first bytes the stream unpacks to, at most `output_size` of them: the count written,
// fewer when the stream ends or a token is malformed first. For looking at a member's
// header without unpacking all of it.
std::size_t unpack_prefix(const std::uint8_t* packed, std::size_t packed_size, std::uint8_t* output,
                          std::size_t output_size) noexcept;

}  // namespace kobu::data

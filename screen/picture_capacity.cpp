/*
 * Puts a lower bound on a picture file's length from its header alone. fewest_file_bytes chooses
 * by the first bytes: FD and FE go through fewest_stream_bits, which adds the cheapest colour runs
 * and, if asked, the cheapest alpha runs; other headers with a decoder are sized as plain rows.
 * Both run costs split the pixel count into whole longest runs and a remainder.
 */
#include "screen/picture_capacity.h"

#include "screen/codec_tables.h"

namespace kobu::screen {
namespace {

constexpr std::int64_t kLongestRun = (std::int64_t{1} << 24) - 1;
constexpr std::int64_t kLongestRunBits = 2 + 4 + 46;
constexpr std::int64_t kLongestAlphaRun = (std::int64_t{1} << 24) - 2;
constexpr std::int64_t kLongestAlphaRunBits = 8 + 46;

// Bits of the cheapest run code of `base` + 2n bits that covers `count` pixels, its
// length reaching 2^(n+1) − `short_by`.
std::int64_t run_bits(std::int64_t count, std::int64_t base, std::int64_t short_by) {
  // For 10 pixels with base 6 and short_by 1, n = 1, 2, 3 reach 3, 7 and 15 pixels, so the cost is
  // 6 + 2 × 3 = 12 bits.
  std::int64_t n = 1;
  while ((std::int64_t{1} << (n + 1)) - short_by < count) ++n;
  return base + 2 * n;
}

std::int64_t pixel_bits(std::int64_t pixels) {
  const std::int64_t rest = pixels % kLongestRun;
  std::int64_t bits = pixels / kLongestRun * kLongestRunBits;
  if (rest == 1) bits += 6;
  else if (rest == 2) bits += 7;
  else if (rest > 2) bits += run_bits(rest, 6, 1);
  return bits;
}

std::int64_t alpha_bits(std::int64_t pixels) {
  const std::int64_t rest = pixels % kLongestAlphaRun;
  std::int64_t bits = pixels / kLongestAlphaRun * kLongestAlphaRunBits;
  if (rest > 0) bits += run_bits(rest, 8, 2);
  return bits;
}

bool letter_is(std::uint8_t b, char c) { return (b & static_cast<std::uint8_t>(~0xA0)) == c; }

}  // namespace

std::int64_t fewest_stream_bits(std::int64_t pixels, bool alpha_plane) {
  if (pixels <= 0) return 0;
  return pixel_bits(pixels) + (alpha_plane ? alpha_bits(pixels) : 0);
}

std::int64_t fewest_file_bytes(const std::uint8_t* head, std::size_t head_size, const PictureSize& size) {
  if (!head || head_size < 2 || size.width < 0 || size.height < 0) return 0;
  if (head[0] == '8' && head[1] == 'P') return 0;
  const std::int64_t pixels = std::int64_t{size.width} * size.height;
  if (head[0] == 'F' && letter_is(head[1], 'C')) return 0;
  if (head[0] == 'F' && (letter_is(head[1], 'D') || letter_is(head[1], 'E'))) {
    // A head of only two bytes counts as having no alpha plane, which keeps the result a lower
    // bound.
    const bool alpha = head_size > 2 && static_cast<std::int8_t>(head[2]) == kAlphaDepthCode;
    return static_cast<std::int64_t>(kHeaderBytes) + (fewest_stream_bits(pixels, alpha) + 7) / 8;
  }
  // Rows from offset 54, after a full palette for 8 bits, each padded to 4 bytes.
  const std::int64_t bits = size.depth > 0 ? size.depth : 0;
  const std::int64_t rows_at = bits == 8 ? 1078 : 54;
  // With no rows, height − 1 below would take a stride away from the offset.
  if (size.height == 0) return rows_at;
  const std::int64_t row = (std::int64_t{size.width} * bits + 7) / 8;
  // For 10 × 2 pixels of 8 bits the stride is 12, giving 1078 + 12 + 10 = 1100 bytes.
  const std::int64_t stride = (row + 3) & ~std::int64_t{3};
  return rows_at + stride * (size.height - 1) + row;
}

}  // namespace kobu::screen

/*
 * Converts bytes to base 64 text and back, three bytes to four characters, by way of a 24-bit
 * group. Decoding is strict: a wrong length, a foreign character or misplaced padding refuses the
 * whole text, while empty text gives an empty vector.
 */
#include "platform/net/base64.h"

#include <algorithm>

namespace kobu::platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (n > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
    if (n > 2) group |= bytes[i + 2];
    // n bytes fill n + 1 characters and the rest is padding: the single byte 0x4D gives the values
    // 19 and 16, so "TQ==".
    for (std::size_t k = 0; k < 4; ++k)
      text.push_back(k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=');
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding only at the very end: "xx==" or "xxx=".
    const std::size_t pads = last ? (text[i + 3] == '=') + (text[i + 3] == '=' && text[i + 2] == '=') : 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padding shifts in zeros, so the bytes sit at the same places in each group: "TQ==" becomes
      // 0x4D0000, and only its top byte is kept.
      if (k >= 4 - pads) {
        group <<= 6;
        continue;
      }
      // '=' has no value here, so one in an earlier group, or the first of the three in "T===", is
      // refused.
      const int v = sextet(text[i + k]);
      if (v < 0) return std::nullopt;
      group = (group << 6) | static_cast<std::uint32_t>(v);
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (pads < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (pads < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
  return bytes;
}

}  // namespace kobu::platform

#include "platform/net/base64.h"

#include <libwebsockets.h>

#include <climits>

namespace kobu::platform {

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return {};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX / 4 * 3 - 4)) return {};
  // Four characters for each three bytes, and the terminating zero and the room the coder asks for.
  std::string text((bytes.size() + 2) / 3 * 4 + 8, '\0');
  const int n = lws_b64_encode_string(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                      text.data(), static_cast<int>(text.size()));
  if (n < 0) return {};
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.empty()) return std::vector<std::uint8_t>();
  if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(INT_MAX / 2)) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
    if (!letter && !pad) return std::nullopt;
  }
  const std::string in(text);
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 8);
  const int n = lws_b64_decode_string_len(in.data(), static_cast<int>(in.size()), reinterpret_cast<char*>(bytes.data()),
                                          static_cast<int>(bytes.size()));
  if (n < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

}  // namespace kobu::platform

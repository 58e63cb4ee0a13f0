#pragma once
// Base 64 (RFC 4648, with padding), as protocols that carry bytes in JSON text write them;
// written here, since the web build has no WebSocket library to lend its coder.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform {

std::string base64_encode(const std::vector<std::uint8_t>& bytes);
// Nothing for text that is not base 64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace kobu::platform

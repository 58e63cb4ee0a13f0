#pragma once
// The FD and FE encoders. Both reproduce every pixel exactly: the decoded value of a
// picture without alpha plane is 0x00RRGGBB, with one 0xAARRGGBB.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/img/picture.h"

namespace kobu::tools {

// How often each operation was written, by name.
struct EncodeStats {
  std::map<std::string, std::size_t> operations;
  std::size_t bits = 0;
};

// Nothing when the picture is too large for the format (W or H above 65535) or for the
// runtime's decoders.
std::optional<std::vector<std::uint8_t>> encode_fd(const Picture& picture, bool alpha_plane,
                                                   EncodeStats* stats = nullptr);
std::optional<std::vector<std::uint8_t>> encode_fe(const Picture& picture, bool alpha_plane,
                                                   EncodeStats* stats = nullptr);

// What the encoders share: the picture in decoding order (row 0 the bottom row, colours
// without alpha, alpha separately) and the sources always worth trying.
struct CodedPicture {
  std::int64_t width = 0, height = 0, total = 0;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> alpha;
};
std::optional<CodedPicture> coded_picture(const Picture& picture);

// Close sources of a copy at index i: left, two left, the row below and its neighbours,
// two rows below. Only those at or after index 0 and before i.
std::vector<std::int64_t> near_sources(std::int64_t i, std::int64_t width);

}  // namespace kobu::tools

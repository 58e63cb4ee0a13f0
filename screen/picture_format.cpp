/*
 * Recognises a picture file by its leading bytes and reads width, height and depth from its
 * header, checking the length before touching the fields.
 */
#include "screen/picture_format.h"

namespace kobu::screen {
namespace {

// Clears bits 0x80 and 0x20, so 0x64 and 0xE4 both become 0x44, 'D'. Only the second byte goes
// through it; the leading 'F' must match exactly.
std::uint8_t letter(std::uint8_t b) { return b & static_cast<std::uint8_t>(~0xA0); }

}  // namespace

PictureFormat recognise_format(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 2) return PictureFormat::Unknown;
  if (data[0] == 'F' && letter(data[1]) == 'D') return PictureFormat::Fd;
  if (data[0] == 'F' && letter(data[1]) == 'E') return PictureFormat::Fe;
  if (data[0] == 'B' && data[1] == 'M') return PictureFormat::Bitmap;
  return PictureFormat::Unknown;
}

std::optional<PictureSize> read_picture_size(const std::uint8_t* data, std::size_t size) {
  const auto u16 = [&](std::size_t at) { return static_cast<std::int32_t>(data[at] | (data[at + 1] << 8)); };
  if (!data) return std::nullopt;
  if (size >= 2 && data[0] == '8' && data[1] == 'P') {
    if (size < 6) return std::nullopt;
    return PictureSize{u16(2), u16(4), 8};
  }
  if (size >= 2 && data[0] == 'F' && (letter(data[1]) == 'C' || letter(data[1]) == 'D' || letter(data[1]) == 'E')) {
    if (size < 8) return std::nullopt;
    // The depth byte is taken as signed: 0xE0 comes back as −32.
    return PictureSize{u16(4), u16(6), static_cast<std::int8_t>(data[2])};
  }
  // 0x1E is where the two-byte depth at 0x1C ends, the last field read below.
  if (size < 0x1E) return std::nullopt;
  const auto i32 = [&](std::size_t at) {
    return static_cast<std::int32_t>(data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
                                     (std::uint32_t{data[at + 3]} << 24));
  };
  return PictureSize{i32(0x12), i32(0x16), static_cast<std::int16_t>(u16(0x1C))};
}

}  // namespace kobu::screen

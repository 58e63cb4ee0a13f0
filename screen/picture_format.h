#pragma once
// Telling picture files apart by their first bytes, and reading the size a header claims.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kobu::screen {

enum class PictureFormat { Unknown, Fd, Fe, Bitmap };

// "F" then "D" or "E" (compared with bits 0x20 and 0x80 cleared, so lower case counts
// too), or "BM".
PictureFormat recognise_format(const std::uint8_t* data, std::size_t size);

struct PictureSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  bool operator==(const PictureSize&) const = default;
};

// The bytes read_picture_size may read: a bitmap's depth field ends at offset 0x1E.
inline constexpr std::size_t kPictureHeaderBytes = 0x1E;

// The size fields of an "8P", FC/FD/FE or bitmap header (anything else is read as a
// bitmap). Nothing when the file is too short to hold the fields.
std::optional<PictureSize> read_picture_size(const std::uint8_t* data, std::size_t size);

}  // namespace kobu::screen

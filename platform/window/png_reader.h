#pragma once
// Reading a PNG in memory back into pixels (the thumbnails of save states).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kobu::platform {

struct PngPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB, rows top-down
};

// Any PNG libpng reads, without its alpha; nullopt for bytes that are not one, or a picture
// larger than `max_pixels`.
std::optional<PngPicture> decode_png_rgb(std::span<const std::uint8_t> bytes, std::int64_t max_pixels);

}  // namespace kobu::platform

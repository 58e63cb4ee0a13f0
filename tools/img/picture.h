#pragma once
// A picture as the tool handles it: 0xAARRGGBB pixels, rows from the top.
#include <cstdint>
#include <vector>

namespace kobu::tools {

struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // width × height, top row first
  // Whether the alpha bytes carry information (a PNG with alpha, a 32-bit bitmap, a
  // picture with an alpha plane).
  bool has_alpha = false;

  std::uint32_t at(std::int32_t x, std::int32_t y) const { return pixels[std::size_t(y) * width + x]; }
  bool operator==(const Picture&) const = default;
};

}  // namespace kobu::tools

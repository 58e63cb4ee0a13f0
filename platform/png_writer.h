#pragma once
#include <cstdint>
#include <string>

namespace kobu::platform {

// Writes 32-bit 0xAARRGGBB pixels (rows top-down, `stride` pixels apart) as an RGB PNG.
bool write_png_rgb(const std::string& disk_path, int width, int height, const std::uint32_t* pixels,
                   int stride);

}  // namespace kobu::platform

#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kobu::platform {

// Writes 32-bit 0xAARRGGBB pixels (rows top-down, `stride` pixels apart) as an RGB PNG.
bool write_png_rgb(const std::string& disk_path, int width, int height, const std::uint32_t* pixels,
                   int stride);

// The same PNG as bytes in memory; empty when it cannot be made.
std::vector<std::uint8_t> encode_png_rgb(int width, int height, const std::uint32_t* pixels, int stride);
// The same with the pixels' top bytes as the PNG's alpha (RGBA).
std::vector<std::uint8_t> encode_png_rgba(int width, int height, const std::uint32_t* pixels, int stride);

// Whether a file can be written at `disk_path` (an existing one is left as it is); the
// system's reason when not, empty when it can.
std::string why_not_writable(const std::string& disk_path);

}  // namespace kobu::platform

/*
 * Decodes a PNG with libpng's simplified interface. The header is read first, so the size limit is
 * applied before pixel memory is allocated; the pixels are then decoded and repacked in place.
 */
#include "platform/window/png_reader.h"

#include <png.h>

#include <cstring>

namespace kobu::platform {

std::optional<PngPicture> decode_png_rgb(std::span<const std::uint8_t> bytes, std::int64_t max_pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (bytes.empty() || png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
  if (image.width == 0 || image.height == 0 ||
      static_cast<std::int64_t>(image.width) * static_cast<std::int64_t>(image.height) > max_pixels) {
    // A successful begin leaves libpng state attached to the image, which must be released when
    // the read is not finished.
    png_image_free(&image);
    return std::nullopt;
  }
  // BGRA in memory is 0xAARRGGBB read as a little-endian word.
  image.format = PNG_FORMAT_BGRA;
  PngPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  for (std::uint32_t& p : picture.pixels) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&p);
    // Building the word from single bytes gives the same value on either byte order, and the fixed
    // top byte replaces the decoded alpha.
    p = 0xFF000000u | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
  }
  return picture;
}

}  // namespace kobu::platform

/*
 * Converts between PNG bytes and Picture through libpng's simplified API, all in memory. Pixels
 * with alpha are handed over as whole words, whose bytes on a little-endian machine lie in the
 * order B, G, R, A.
 */
#include "tools/img/png_files.h"

#include <png.h>

#include <cstring>

namespace kobu::tools {

std::optional<Picture> read_png(const std::vector<std::uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  Picture p;
  // Must come before the next assignment, which replaces the file's own format with the one wanted
  // for the output.
  p.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  // Checked before the pixel buffer is allocated. The read has already begun, so leaving here must
  // free libpng's state.
  if (image.width > 65535 || image.height > 65535) {
    png_image_free(&image);
    return std::nullopt;
  }
  p.width = static_cast<std::int32_t>(image.width);
  p.height = static_cast<std::int32_t>(image.height);
  p.pixels.resize(std::size_t(p.width) * p.height);
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return p;
}

std::optional<std::vector<std::uint8_t>> write_png(const Picture& picture, bool with_alpha) {
  if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  std::vector<std::uint8_t> rgb;
  const void* buffer = picture.pixels.data();
  if (with_alpha) {
    image.format = PNG_FORMAT_BGRA;
  } else {
    image.format = PNG_FORMAT_BGR;
    // Each word is packed into three bytes, so 0xFF112233 becomes 33 22 11. The vector lives
    // outside the branch because buffer points into it during both writes.
    rgb.resize(picture.pixels.size() * 3);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      rgb[3 * i] = static_cast<std::uint8_t>(picture.pixels[i]);
      rgb[3 * i + 1] = static_cast<std::uint8_t>(picture.pixels[i] >> 8);
      rgb[3 * i + 2] = static_cast<std::uint8_t>(picture.pixels[i] >> 16);
    }
    buffer = rgb.data();
  }
  png_alloc_size_t size = 0;
  // Without memory to write to, this call only sets size to the bytes needed; the second call
  // writes them.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer, 0, nullptr)) return std::nullopt;
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, buffer, 0, nullptr)) return std::nullopt;
  out.resize(size);
  return out;
}

}  // namespace kobu::tools

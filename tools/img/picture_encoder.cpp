/*
 * Prepares a picture for encoding. coded_picture refuses sizes the format or the decoders cannot
 * take, then turns the rows over and splits colour from alpha; near_sources lists candidate
 * indices in that bottom-up order.
 */
#include "tools/img/picture_encoder.h"

#include "screen/decoded_picture.h"

namespace kobu::tools {

std::optional<CodedPicture> coded_picture(const Picture& picture) {
  if (picture.width < 0 || picture.height < 0 || picture.width > 65535 || picture.height > 65535) return std::nullopt;
  CodedPicture c;
  c.width = picture.width;
  c.height = picture.height;
  c.total = c.width * c.height;
  if (c.total > screen::kMaxPicturePixels) return std::nullopt;
  c.colours.resize(static_cast<std::size_t>(c.total));
  c.alpha.resize(static_cast<std::size_t>(c.total));
  for (std::int64_t row = 0; row < c.height; ++row) {
    for (std::int64_t col = 0; col < c.width; ++col) {
      // Row 0 is the bottom one: with a height of 3 it takes picture row 2.
      const std::uint32_t v = picture.pixels[static_cast<std::size_t>((c.height - 1 - row) * c.width + col)];
      c.colours[static_cast<std::size_t>(row * c.width + col)] = v & 0x00FFFFFF;
      c.alpha[static_cast<std::size_t>(row * c.width + col)] = static_cast<std::uint8_t>(v >> 24);
    }
  }
  return c;
}

// With i = 5 and width 4 the result is 4, 3, 1, 0, 2; the last candidate, -3, is dropped. At width
// 1, i - width + 1 is i itself, which s < i keeps out.
std::vector<std::int64_t> near_sources(std::int64_t i, std::int64_t width) {
  std::vector<std::int64_t> out;
  for (const std::int64_t s : {i - 1, i - 2, i - width, i - width - 1, i - width + 1, i - 2 * width})
    if (s >= 0 && s < i) out.push_back(s);
  return out;
}

}  // namespace kobu::tools

#pragma once
// The glyph rasteriser the text drawing asks for each character, with the contract of the
// system's glyph-outline query in its one-bit format.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kobu::platform {

// The fields of a font record that text sets. The height reads as the system reads it:
// positive is the cell height (ascent plus descent), negative the character (em) height,
// 0 a default. The width is the average character width; 0 keeps the face's proportions.
// The face name is CP932; "@" before it asks for the vertical-writing form of the face,
// whose double-byte glyphs lie a quarter turn to the left.
struct FontRequest {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::string face;
  bool operator==(const FontRequest&) const = default;
};

// A 2 × 2 matrix in 16.16 fixed point: the outline point (x, y) goes to
// (m11 x + m21 y, m12 x + m22 y), y pointing up.
struct GlyphMatrix {
  std::int32_t m11 = 0x10000, m12 = 0, m21 = 0, m22 = 0x10000;
  bool operator==(const GlyphMatrix&) const = default;
};

struct GlyphMetrics {
  std::uint32_t black_box_x = 0, black_box_y = 0;  // the smallest pixel box around the glyph
  std::int32_t origin_x = 0, origin_y = 0;         // its top-left corner from the pen, y up
  std::int16_t cell_inc_x = 0, cell_inc_y = 0;     // where the pen goes next
  bool operator==(const GlyphMetrics&) const = default;
};

struct RasterGlyph {
  std::int32_t ascent = 0;  // the font's ascent in pixels: the cell's top above the baseline
  GlyphMetrics metrics;
  // black_box_y rows of black_box_x bits, the top row first, the most significant bit the
  // leftmost pixel, each row padded to a multiple of 32 bits.
  std::vector<std::uint8_t> bits;

  std::size_t row_bytes() const { return (metrics.black_box_x + 31) / 32 * 4; }
  bool bit(std::uint32_t x, std::uint32_t y) const {
    return (bits[y * row_bytes() + x / 8] >> (7 - x % 8)) & 1;
  }
};

class GlyphRasteriser {
 public:
  virtual ~GlyphRasteriser() = default;
  // The glyph of `code` (a single byte, or the lead byte << 8 | the trail byte, CP932) in
  // the font, turned by the matrix. A character without an outline (a space) has zero
  // metrics and no bits. Null when no face answers to the request or the glyph cannot be
  // drawn at that size. The glyph stays valid as long as the caller keeps it.
  virtual std::shared_ptr<const RasterGlyph> glyph_outline(const FontRequest& font, std::uint16_t code,
                                                          const GlyphMatrix& matrix) = 0;
};

}  // namespace kobu::platform

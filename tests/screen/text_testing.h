#pragma once
// Glyphs made to order and a rasteriser that hands them out, so the text renderers can be
// checked against coverage maps worked out by hand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/glyphs.h"

namespace kobu::screen::testing {

// A glyph drawn by rows of '#' (set) and '.' (clear), the top row first.
inline platform::RasterGlyph glyph_from_rows(const std::vector<std::string>& rows, std::int32_t origin_x = 0,
                                             std::int32_t origin_y = 0, std::int32_t ascent = 0) {
  platform::RasterGlyph g;
  g.ascent = ascent;
  g.metrics.black_box_x = rows.empty() ? 0 : static_cast<std::uint32_t>(rows[0].size());
  g.metrics.black_box_y = static_cast<std::uint32_t>(rows.size());
  g.metrics.origin_x = origin_x;
  g.metrics.origin_y = origin_y;
  g.bits.assign(g.row_bytes() * rows.size(), 0);
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') g.bits[y * g.row_bytes() + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return g;
}

// A w × h glyph with every bit set.
inline platform::RasterGlyph solid_glyph(std::int32_t w, std::int32_t h, std::int32_t origin_x = 0,
                                         std::int32_t origin_y = 0, std::int32_t ascent = 0) {
  return glyph_from_rows(
      std::vector<std::string>(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '#')), origin_x,
      origin_y, ascent);
}

// Gives `glyph` (null: no face answers) for every request, and keeps the requests.
struct FakeGlyphs final : platform::GlyphRasteriser {
  struct Request {
    platform::FontRequest font;
    std::uint16_t code;
    platform::GlyphMatrix matrix;
  };
  std::vector<Request> requests;
  std::shared_ptr<const platform::RasterGlyph> glyph;

  explicit FakeGlyphs(platform::RasterGlyph g) : glyph(std::make_shared<platform::RasterGlyph>(std::move(g))) {}
  FakeGlyphs() = default;
  std::shared_ptr<const platform::RasterGlyph> glyph_outline(const platform::FontRequest& font, std::uint16_t code,
                                                             const platform::GlyphMatrix& matrix) override {
    requests.push_back({font, code, matrix});
    return glyph;
  }
};

}  // namespace kobu::screen::testing

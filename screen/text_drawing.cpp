#include "screen/text_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/text/text_encoding.h"
#include "screen/glyph_renderers.h"

namespace kobu::screen {
namespace {

constexpr std::uint32_t kPrintOneBit = 0x00FF00;
constexpr std::uint32_t kPrintOverBlack = 0xFF0000;
constexpr std::uint32_t kPrintOverFrame = 0x0000FF;

// The matrix that turns a vertical face's sideways double-byte glyph upright.
constexpr platform::GlyphMatrix kUpright{0, -0x10000, 0x10000, 0};

bool starts_double_byte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Font sizes are multiplied by 8 for the anti-aliased renderers; hostile sizes are held where
// that stays a 32-bit number (the rasteriser refuses glyphs that large anyway).
std::int32_t scaled(std::int64_t v, std::int32_t factor) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() / 8;
  return static_cast<std::int32_t>(std::clamp(v, -kLimit, kLimit) * factor);
}

}  // namespace

TextStyle print_style(std::int32_t size_w, std::int32_t size_h, std::uint32_t colour, std::uint32_t mode) {
  TextStyle style{size_w, size_h, colour, 0xFFFFFFFF, 0, kRendererAntiAliased};
  if (mode == kPrintOneBit)
    style.renderer = kRendererOneBit;
  else if (mode == kPrintOverFrame)
    style.background = -1;
  else if (mode != kPrintOverBlack) {
    style.renderer = static_cast<std::int32_t>(kStandardOutlineShape);
    style.colour2 = mode;
  }
  return style;
}

TextPen draw_text(const TextContext& context, gfx::Frame& frame, std::int32_t x, std::int32_t y, const TextStyle& style,
                  std::string_view text) {
  if (x < 0 || y < 0) return {x, y};
  text = text.substr(0, text.find('\0'));
  static const std::string kDotFace = platform::sjis("ＭＳ ゴシック");
  const bool vertical = style.size_h < 0;
  const std::int64_t height = std::llabs(std::int64_t{style.size_h});
  const bool one_bit = style.renderer == kRendererOneBit;
  const std::int32_t factor = one_bit ? 1 : 8;
  const std::string main_face = vertical ? "@" + std::string(context.font_face) : std::string(context.font_face);

  std::int64_t pen_x = x, pen_y = y;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool double_byte = starts_double_byte(lead);
    // A lead byte at the very end pairs with the terminating NUL, as the text in memory
    // reads, and the walk stops there.
    const std::uint16_t code =
        double_byte ? static_cast<std::uint16_t>(lead << 8 |
                                                 (i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0))
                    : lead;
    i += double_byte ? 2 : 1;

    platform::FontRequest font;
    font.face = code == kDotCharacter ? kDotFace : main_face;
    if (vertical) {
      // The sideways glyph of the vertical face fills the column: width and height trade places.
      font.width = scaled(height / 2, factor);
      font.height = scaled(2 * (std::int64_t{style.size_w} / 2), factor);
    } else {
      font.width = scaled(std::int64_t{style.size_w} / 2, factor);
      font.height = scaled(style.size_h, factor);
    }
    const bool turned = vertical && double_byte;
    const std::shared_ptr<const platform::RasterGlyph> glyph =
        context.glyphs.glyph_outline(font, code, turned ? kUpright : platform::GlyphMatrix{});

    if (glyph) {
      const platform::GlyphMetrics& m = glyph->metrics;
      GlyphSpot spot{pen_x, pen_y, m.origin_x, glyph->ascent - m.origin_y};
      if (turned) {
        const std::int64_t cell = one_bit ? 2 * (height / 2) : std::llabs(std::int64_t{font.height});
        spot.offset_x = static_cast<std::int32_t>(m.origin_x + cell - glyph->ascent);
        spot.offset_y = -m.origin_y;
      }
      const gfx::StartupTables& tables = context.draw.tables;
      try {
        if (one_bit) {
          draw_glyph_one_bit(frame, *glyph, spot, style.colour);
        } else {
          const BlockPlacement at = block_placement(spot);
          CoverageBlocks made;
          const CoverageBlocks& blocks = context.blocks ? context.blocks->blocks(glyph, at.shift_x, at.shift_y)
                                                        : (made = coverage_blocks(*glyph, at.shift_x, at.shift_y));
          if (style.renderer == kRendererAntiAliased)
            draw_blocks_anti_aliased(frame, tables, blocks, at.x, at.y, style.colour, style.background);
          else
            draw_blocks_outlined(frame, tables, blocks, at.x, at.y, style.colour, style.colour2, style.background,
                                 static_cast<std::uint32_t>(style.renderer));
        }
      } catch (const std::bad_alloc&) {
        // No memory for the glyph's coverage: the character is left undrawn, the text goes on.
      }
    }
    context.draw.mark(frame, pen_x, pen_y);
    context.draw.mark(frame, pen_x + style.size_w + 4, pen_y + height + 4);
    if (vertical)
      pen_y += height;
    else
      pen_x += double_byte ? style.size_w : style.size_w / 2;
  }
  return {pen_x, pen_y};
}

}  // namespace kobu::screen

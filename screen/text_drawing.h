#pragma once
// Text into a frame: the Shift-JIS text walked a character at a time, each character's
// glyph asked of the rasteriser in the text font (or the dot font for "・") and drawn by
// one of the three glyph renderers.
#include <cstdint>
#include <string_view>

#include "gfx/draw_context.h"
#include "gfx/frame.h"
#include "platform/glyphs.h"
#include "screen/glyph_block_cache.h"

namespace kobu::screen {

// The outline shape `print` draws outlined text with: the pixel itself as the core and the
// eight pixels around it as the edge.
inline constexpr std::uint32_t kStandardOutlineShape = 0xEAE00400;
// The renderer numbers; any other value is the outlining renderer with that shape.
inline constexpr std::int32_t kRendererAntiAliased = 0;
inline constexpr std::int32_t kRendererOneBit = -1;
// The character drawn with the dot font ("ＭＳ ゴシック") in both directions of writing: "・".
inline constexpr std::uint16_t kDotCharacter = 0x8145;

struct TextStyle {
  std::int32_t size_w = 0;  // the font's width is size_w / 2; the advance of a double-byte character
  std::int32_t size_h = 0;  // the font's height; negative writes downwards, |size_h| apart
  std::uint32_t colour = 0;       // 0xAARRGGBB; alpha 0 counts as 255
  std::uint32_t colour2 = 0;      // the outline colour
  std::int32_t background = 0;    // the colour mixed from; −1 the frame's own pixel
  std::int32_t renderer = kRendererAntiAliased;
};

// `print`'s mode value as a style: 0x00FF00 one-bit; 0xFF0000 anti-aliased over black;
// 0x0000FF anti-aliased over the frame; anything else outlined in that colour over black
// with the standard shape.
TextStyle print_style(std::int32_t size_w, std::int32_t size_h, std::uint32_t colour, std::uint32_t mode);

// What the text drawing needs besides the frame.
struct TextContext {
  platform::GlyphRasteriser& glyphs;
  std::string_view font_face;  // CP932, the current text face
  const gfx::DrawContext& draw;
  // Where the coverage blocks of glyphs drawn before are kept; null makes them afresh.
  GlyphBlockCache* blocks = nullptr;
};

// Where the pen stands after a text: the next character's cell.
struct TextPen {
  std::int64_t x = 0, y = 0;
  bool operator==(const TextPen&) const = default;
};

// Draws `text` (up to a NUL) with its first cell's top-left corner at (x, y). Control bytes
// are glyphs like any other; a negative x or y draws nothing (and the pen stays at (x, y)).
// Returns the pen after the last character: a text drawn there next goes on from it.
TextPen draw_text(const TextContext& context, gfx::Frame& frame, std::int32_t x, std::int32_t y, const TextStyle& style,
               std::string_view text);

}  // namespace kobu::screen

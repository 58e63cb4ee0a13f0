/*
 * Draws glyphs into 8-bit and 32-bit frames in three ways: plain one-bit, anti-aliased and
 * outlined. The two smooth ways split the glyph's position into whole pixels and eighths, turn the
 * bitmap into coverage blocks and mix by the number of set bits in each block. Mixing is done on
 * squared channel values with a table square root. The draw_blocks functions take finished blocks,
 * so blocks built earlier can be drawn again without the glyph.
 */
#include "screen/glyph_renderers.h"

#include <array>
#include <cstddef>

#include "gfx/clipping.h"
#include "gfx/pixel_stores.h"
#include "screen/glyph_coverage.h"

namespace kobu::screen {
namespace {

using gfx::Frame;

// An alpha byte of 0 weighs the text fully.
std::uint32_t weight_alpha(std::uint32_t colour) {
  const std::uint32_t a = colour >> 24;
  return a == 0 ? 255 : a;
}

std::int64_t square(std::uint32_t v) { return std::int64_t{v} * v; }

std::uint16_t reverse16(std::uint16_t v) {
  std::uint16_t out = 0;
  for (int i = 0; i < 16; ++i)
    if (v & (1u << i)) out = static_cast<std::uint16_t>(out | (1u << (15 - i)));
  return out;
}

struct Neighbour {
  std::int32_t dx, dy;
};

// The neighbours a mask names, from bit 15 (two up, two left) to bit 0 (one down, one right).
std::vector<Neighbour> neighbours(std::uint16_t mask) {
  std::vector<Neighbour> out;
  // Each group of four bits is one row of a 4 × 4 neighbourhood. Bit 15 gives (−2, −2), bit 5 the
  // pixel itself and bit 0 (1, 1).
  for (int bit = 15; bit >= 0; --bit)
    if (mask & (1u << bit)) out.push_back({1 - bit % 4, 1 - bit / 4});
  return out;
}

// The background channel under a pixel: the colour's, or the pixel's own for −1.
std::uint32_t background_value(const Frame& frame, const std::uint8_t* p, std::int32_t background) {
  if (background != -1) return static_cast<std::uint32_t>(background);
  return frame.bits_per_pixel == 32 ? gfx::load32(p) : *p;
}

}  // namespace

// Offsets are in eighths of a pixel here: 19 means two whole pixels and a shift of 3. Position and
// shift belong together, so the blocks must be built with the shifts returned here and drawn at
// the matching x and y.
BlockPlacement block_placement(const GlyphSpot& spot) {
  return {spot.cell_x + spot.offset_x / 8, spot.cell_y + spot.offset_y / 8,
          static_cast<std::int32_t>(spot.offset_x & 7), static_cast<std::int32_t>(spot.offset_y & 7)};
}

// The low half of the renderer number is the core mask and the high half the edge mask, each with
// its bits reversed. A low half of 0x0001 becomes 0x8000, the neighbour two up and two left.
OutlineShape outline_shape(std::uint32_t renderer) {
  return {reverse16(static_cast<std::uint16_t>(renderer & 0xFFFF)),
          reverse16(static_cast<std::uint16_t>(renderer >> 16))};
}

void draw_glyph_one_bit(Frame& frame, const platform::RasterGlyph& glyph, const GlyphSpot& spot, std::uint32_t colour) {
  if (!gfx::drawable(frame) || glyph.bits.empty()) return;
  gfx::frame_prepare(frame);
  // In this renderer the offset counts whole pixels, since one bitmap bit covers one pixel.
  const std::int64_t x0 = spot.cell_x + spot.offset_x, y0 = spot.cell_y + spot.offset_y;
  const gfx::Rect r = gfx::clip_one(frame, x0, y0, glyph.metrics.black_box_x, glyph.metrics.black_box_y);
  for (std::int64_t y = r.y; y < r.y + r.h; ++y) {
    std::uint8_t* p = gfx::pixel_address(frame, r.x, y);
    for (std::int64_t x = r.x; x < r.x + r.w; ++x, p += frame.pixel_step)
      if (glyph.bit(static_cast<std::uint32_t>(x - x0), static_cast<std::uint32_t>(y - y0)))
        gfx::plain_store(frame, p, colour);
  }
}

void draw_glyph_anti_aliased(Frame& frame, const gfx::StartupTables& tables, const platform::RasterGlyph& glyph,
                             const GlyphSpot& spot, std::uint32_t colour, std::int32_t background) {
  const BlockPlacement at = block_placement(spot);
  draw_blocks_anti_aliased(frame, tables, coverage_blocks(glyph, at.shift_x, at.shift_y), at.x, at.y, colour,
                           background);
}

void draw_glyph_outlined(Frame& frame, const gfx::StartupTables& tables, const platform::RasterGlyph& glyph,
                         const GlyphSpot& spot, std::uint32_t colour, std::uint32_t outline_colour,
                         std::int32_t background, std::uint32_t renderer) {
  const BlockPlacement at = block_placement(spot);
  draw_blocks_outlined(frame, tables, coverage_blocks(glyph, at.shift_x, at.shift_y), at.x, at.y, colour,
                       outline_colour, background, renderer);
}

void draw_blocks_anti_aliased(Frame& frame, const gfx::StartupTables& tables, const CoverageBlocks& blocks,
                              std::int64_t x0, std::int64_t y0, std::uint32_t colour, std::int32_t background) {
  if (!gfx::drawable(frame)) return;
  gfx::frame_prepare(frame);
  const gfx::Rect r = gfx::clip_one(frame, x0, y0, blocks.width, blocks.height);
  const std::uint32_t alpha = weight_alpha(colour);
  // Each channel: isqrt(g² + B × (t² − g²) / 64), the division an arithmetic shift.
  const auto mix = [&](std::uint32_t g, std::uint32_t t, std::int64_t weight) {
    // With g = 0, t = 255 and weight 32 the square is 32512, which gives about 180 where a linear
    // mix would give 127. Weight 64 gives t exactly before the root.
    return static_cast<std::uint32_t>(gfx::table_isqrt(tables, square(g) + ((weight * (square(t) - square(g))) >> 6)));
  };
  const auto mixed = [&](std::uint32_t under, std::int32_t n) {
    // The weight stays within 0 to 64: full coverage at alpha 128 gives 64 × 128 / 255 = 32.
    const std::int64_t weight = alpha == 255 ? n : n * std::int64_t{alpha} / 255;
    if (frame.bits_per_pixel == 8) return mix(under & 0xFF, colour & 0xFF, weight);
    std::uint32_t out = 0;  // alpha 0
    for (int shift = 0; shift <= 16; shift += 8)
      out |= mix(gfx::channel(under, shift), gfx::channel(colour, shift), weight) << shift;
    return out;
  };
  // Over a background colour a pixel depends on its coverage alone: each level is mixed once.
  std::array<std::uint32_t, 65> level{};
  // Levels are filled in on first use, so over a fixed background at most 64 mixes are computed
  // however large the glyph is. Level 0 is skipped before the lookup.
  std::array<bool, 65> level_known{};
  for (std::int64_t y = r.y; y < r.y + r.h; ++y) {
    std::uint8_t* p = gfx::pixel_address(frame, r.x, y);
    for (std::int64_t x = r.x; x < r.x + r.w; ++x, p += frame.pixel_step) {
      const std::int32_t n = blocks.coverage(static_cast<std::int32_t>(x - x0), static_cast<std::int32_t>(y - y0));
      if (n == 0) continue;
      std::uint32_t out;
      if (background != -1) {
        if (!level_known[static_cast<std::size_t>(n)]) {
          level[static_cast<std::size_t>(n)] = mixed(static_cast<std::uint32_t>(background), n);
          level_known[static_cast<std::size_t>(n)] = true;
        }
        out = level[static_cast<std::size_t>(n)];
      } else {
        out = mixed(frame.bits_per_pixel == 32 ? gfx::load32(p) : *p, n);
      }
      if (frame.bits_per_pixel == 8)
        *p = static_cast<std::uint8_t>(out);
      else
        gfx::store32(p, out);
    }
  }
}

void draw_blocks_outlined(Frame& frame, const gfx::StartupTables& tables, const CoverageBlocks& blocks, std::int64_t x0,
                          std::int64_t y0, std::uint32_t colour, std::uint32_t outline_colour, std::int32_t background,
                          std::uint32_t renderer) {
  // Without this test an empty glyph would still have a 3 × 3 area to walk.
  if (!gfx::drawable(frame) || blocks.width == 0) return;
  gfx::frame_prepare(frame);
  const OutlineShape shape = outline_shape(renderer);
  // The blocks with three empty cells on every side, so that every neighbour of the drawn
  // area (one more to the left and above, two more to the right and below, neighbours up to
  // two away) is a plain read; neighbours become offsets into it.
  constexpr std::int64_t kPad = 3;
  // The drawn columns run from −1 to width + 1 and neighbours reach from −2 to +1, so reads span
  // −3 to width + 2. With the padding these are columns 0 to stride − 1. A wider neighbourhood or
  // drawn area needs a larger kPad.
  const std::int64_t stride = blocks.width + 2 * kPad;
  std::vector<std::uint64_t> padded(static_cast<std::size_t>(stride * (blocks.height + 2 * kPad)), 0);
  for (std::int32_t by = 0; by < blocks.height; ++by)
    for (std::int32_t bx = 0; bx < blocks.width; ++bx)
      padded[static_cast<std::size_t>((by + kPad) * stride + bx + kPad)] = blocks.at(bx, by);
  const auto offsets = [&](std::uint16_t mask) {
    std::vector<std::int64_t> out;
    for (const Neighbour& n : neighbours(mask)) out.push_back(n.dy * stride + n.dx);
    return out;
  };
  const std::vector<std::int64_t> core = offsets(shape.core);
  // A cell in both masks counts only for the core.
  const std::vector<std::int64_t> edge = offsets(static_cast<std::uint16_t>(shape.edge & ~shape.core));
  // A block can be seen from one pixel to its left, through dx = 1, up to two pixels to its right,
  // through dx = −2; rows work the same way. A glyph two blocks wide therefore touches five
  // columns.
  const gfx::Rect r = gfx::clip_one(frame, x0 - 1, y0 - 1, blocks.width + 3, blocks.height + 3);
  const std::uint32_t text_alpha = weight_alpha(colour), edge_alpha = weight_alpha(outline_colour);
  // Only a 32-bit frame with its own alpha, drawn without a background colour, has its alpha
  // combined with the text's.
  const bool composite = frame.bits_per_pixel == 32 && frame.has_alpha == 1 && background == -1;

  for (std::int64_t y = r.y; y < r.y + r.h; ++y) {
    std::uint8_t* p = gfx::pixel_address(frame, r.x, y);
    for (std::int64_t x = r.x; x < r.x + r.w; ++x, p += frame.pixel_step) {
      const std::uint64_t* cell = padded.data() + (y - y0 + kPad) * stride + (x - x0 + kPad);
      std::uint64_t core_bits = 0, edge_bits = 0;
      for (const std::int64_t o : core) core_bits |= cell[o];
      for (const std::int64_t o : edge) edge_bits |= cell[o];
      // The blocks are merged before counting, so a bit covered by several neighbours counts once.
      // Bits of the core are taken out of the edge, which keeps c + e at 64 or less, and the
      // weights below rely on that.
      const std::int64_t c = count_bits(core_bits), e = count_bits(edge_bits & ~core_bits);
      if (c == 0 && e == 0) continue;
      // A fully covered pixel of opaque text needs neither the background nor the edge.
      if (c == 64 && text_alpha == 255) {
        gfx::plain_store(frame, p, colour);
        continue;
      }
      if (composite) {
        const std::uint32_t under = gfx::load32(p);
        const std::int64_t m = under >> 24;
        const std::int64_t o = text_alpha * c / 255, q_edge = edge_alpha * e / 255, q = o + q_edge;
        // Faint colours can round to no weight at all: alpha 3 at full coverage gives 192 / 255 =
        // 0. The pixel then stays as it is, and the division by q below is never reached with 0.
        if (q == 0) continue;
        // rr turns the weight q, 1 to 64, into an alpha of 3 to 255. u is the combined alpha times
        // 255 and is at least 765, so it can divide. xx stands for 255 × rr / q, which makes the
        // colour sum an average over q. For q = 32 on a transparent pixel, rr is 127, u is 32385
        // and the new alpha is 127.
        const std::int64_t rr = 4 * q - 1, u = 255 * m + (255 - m) * rr, xx = 1020 - 255 / q;
        std::uint32_t out = static_cast<std::uint32_t>(u / 255) << 24;
        for (int shift = 0; shift <= 16; shift += 8) {
          const std::int64_t g2 = square(gfx::channel(under, shift));
          // The text and edge squares enter with their share of the new alpha, the old square with
          // what is left of m. Over a transparent pixel the old colour drops out.
          const std::int64_t v =
              ((square(gfx::channel(colour, shift)) * o + square(gfx::channel(outline_colour, shift)) * q_edge) * xx +
               (255 - rr) * g2 * m) /
              u;
          out |= static_cast<std::uint32_t>(gfx::table_isqrt(tables, v)) << shift;
        }
        gfx::store32(p, out);
        continue;
      }
      // Since c + e is at most 64, w + v is too, and the background keeps the remaining share.
      const std::int64_t w = c * text_alpha / 255, v = e * edge_alpha / 255;
      // Each channel: isqrt(g² + (w × (t² − g²) + v × (o² − g²)) / 64), the division an
      // arithmetic shift as in the plain anti-aliased mix.
      const auto mix = [&](std::uint32_t g, std::uint32_t t, std::uint32_t o_) {
        const std::int64_t g2 = square(g);
        return static_cast<std::uint32_t>(
            gfx::table_isqrt(tables, g2 + ((w * (square(t) - g2) + v * (square(o_) - g2)) >> 6)));
      };
      const std::uint32_t under = background_value(frame, p, background);
      if (frame.bits_per_pixel == 8) {
        *p = static_cast<std::uint8_t>(mix(under & 0xFF, colour & 0xFF, outline_colour & 0xFF));
        continue;
      }
      // Mixed pixels get alpha 255 here, unlike the plain anti-aliased drawing, which writes alpha
      // 0.
      std::uint32_t out = 0xFF000000;
      for (int shift = 0; shift <= 16; shift += 8)
        out |= mix(gfx::channel(under, shift), gfx::channel(colour, shift), gfx::channel(outline_colour, shift))
               << shift;
      gfx::store32(p, out);
    }
  }
}

}  // namespace kobu::screen

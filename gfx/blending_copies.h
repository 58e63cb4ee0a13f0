#pragma once
// Copies that mix the pixels of two sources into a destination, with a ratio (`blendcopy`,
// `acopy`) or through a mask and a threshold curve (`acmcopy`, and the scaled masked mix of
// transition sprites). Arguments in script order. These copies skip the pure-blue key
// (0x0000FF in the low 24 bits) on the paths that use a key. `use_mmx` picks the parallel
// arithmetic of the 32-bit paths, which rounds differently and writes the alpha byte.
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// The weight of the second source out of 256, clamped to 0..256.
inline std::int32_t clamp_ratio(std::int32_t ratio) { return ratio < 0 ? 0 : ratio > 256 ? 256 : ratio; }

// The threshold curve gain × (base + ((offset + m) mod 256)), unclamped, for mask byte m.
inline std::int64_t threshold(std::int32_t base, std::int32_t offset, std::int32_t gain, std::uint32_t m) {
  const std::int64_t rotated = (std::int64_t{offset} + m) & 0xFF;
  return std::int64_t{gain} * (std::int64_t{base} + rotated);
}

// Blends the source rectangle into the destination in place. Marks the clipped rectangle,
// nothing when it is empty.
void blendcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
               std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t ratio);

// Writes the mix of source1 (weight 256 − ratio) and source2 (weight ratio) into dest.
// A dest that is source1 blends source2 into it; a dest that is source2 swaps the sources
// and takes 256 − ratio. Between three frames the rectangle is marked as given.
void acopy(const DrawContext& ctx, Frame& source1, std::int32_t x1, std::int32_t y1, Frame& source2,
           std::int32_t x2, std::int32_t y2, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t w,
           std::int32_t h, std::int32_t ratio, bool use_mmx);

// Mixes source1 and source2 into dest weighted by the threshold curve of the mask byte at
// the same position: 0 gives source2, 255 and above source1. The mask is read one byte per
// pixel from the start of its clipped row; a missing mask (null) is a frame without pixels,
// so nothing is drawn. Marks the clipped rectangle, also when it is empty.
void acmcopy(const DrawContext& ctx, Frame& source1, std::int32_t x1, std::int32_t y1, Frame& source2,
             std::int32_t x2, std::int32_t y2, const Frame* mask, std::int32_t mx, std::int32_t my, Frame& dest,
             std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t base,
             std::int32_t offset, std::int32_t gain, bool use_mmx);

// The masked mix of transition sprites: each input is sampled from its own rectangle
// scaled to dw × dh. Reads outside a frame give 0; writes outside dest are skipped. Marks
// (dx, dy) and (dx + dw, dy + dh).
void acmcopy_scaled(const DrawContext& ctx, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw,
                    std::int32_t dh, const Frame& source1, std::int32_t x1, std::int32_t y1, std::int32_t w1,
                    std::int32_t h1, const Frame& source2, std::int32_t x2, std::int32_t y2, std::int32_t w2,
                    std::int32_t h2, const Frame& mask, std::int32_t mx, std::int32_t my, std::int32_t mw,
                    std::int32_t mh, std::int32_t base, std::int32_t offset, std::int32_t gain);

}  // namespace kobu::gfx

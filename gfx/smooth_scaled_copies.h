#pragma once
// Scaled copies that interpolate in a gamma-corrected space: `hzcopy` (gamma 2: bilinear
// when the width grows, area average when it shrinks) and `hqcopy`, the copy from a source
// corner between pixels with a chosen gamma. Arguments in script order.
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// Smooth copy of (sx, sy, sw, sh) onto (dx, dy, dw, dh); only the destination clips. A
// 32-bit destination gets whole words, an 8-bit one the blue result; other depths are not
// written. Negative sizes mirror as in `zcopy`.
void hzcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
            std::int32_t sh, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw, std::int32_t dh);

// The same copy pixel by pixel, as the formulas read: the reference the row loops of
// `hzcopy` are held to.
void hzcopy_by_pixel(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                     std::int32_t sh, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw,
                     std::int32_t dh);

// Copies w × h pixels from the source corner (sx, sy), mixing the four pixels around each
// point through the gamma curve. An integral corner is a plain `copy`; otherwise only a
// 32-bit destination is written (alpha 0).
void hqcopy(const DrawContext& ctx, Frame& source, float sx, float sy, Frame& dest, std::int32_t dx, std::int32_t dy,
            std::int32_t w, std::int32_t h, float gamma);

}  // namespace kobu::gfx

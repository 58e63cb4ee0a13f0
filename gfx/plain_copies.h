#pragma once
// Rectangle copies without scaling: plain, colour-keyed (transparent), tinted and
// negative. Arguments in script order; the rectangle is clipped by the two-frame rule.
// Rows are processed from the top down and pixels from left to right, so a copy within one
// frame reads what it has already written (only `copy`'s row moves are overlap-safe).
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// Row moves between frames of the same depth and alpha kind, otherwise each source colour
// with alpha 255 in a plain store. No marks when the clipped size is negative.
void copy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest, std::int32_t dx,
          std::int32_t dy, std::int32_t w, std::int32_t h);
// Transparent copy: alpha sources blend, other sources skip the green key.
void ccopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
           std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h);
// Tinted copy: each source colour mixed with the tint scaled by its luminance.
void gcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
           std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::uint32_t tint);
// Negative copy: bytes inverted between frames of one depth, else the inverted colour in a
// blend store.
void ncopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
           std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h);

}  // namespace kobu::gfx

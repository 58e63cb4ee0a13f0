#pragma once
// Scaled copies stepping through the source by nearest pixel: `zcopy` for scripts and
// `zcopy_alpha`, its opacity variant for the sprite composer. Arguments in script order.
// A negative width or height mirrors: the rectangle is turned so that its size is
// positive and the source is read backwards from sx + sw (sy + sh).
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// Copies the source rectangle (sx, sy, sw, sh) onto (dx, dy, dw, dh). An alpha source over
// a destination without alpha blends (alpha 0 leaves the pixel); frames of one depth copy
// bytes or words as they are; frames of different depths store each read colour. A zero
// size draws and marks nothing.
void zcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh,
           Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw, std::int32_t dh);

// As `zcopy`, with each source alpha scaled by alpha / 255 (0..255). Only the destination
// clips; a source point outside reads 0.
void zcopy_alpha(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                 std::int32_t sh, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw, std::int32_t dh,
                 std::int32_t alpha);

}  // namespace kobu::gfx

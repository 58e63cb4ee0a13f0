#pragma once
// The rotated copy `copyrot`: the destination rectangle filled with the source rectangle
// scaled and turned by an angle, each destination pixel mapped back into the source in
// 11-bit fixed point and mixed bilinearly from its four neighbours.
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// Fills (dx, dy, w, h) from the source rectangle (sx, sy, sw, sh) turned by `angle`
// radians about the rectangles' reference points. Between two 32-bit frames the mix uses
// 4-bit fractions and the word is written with alpha 0; otherwise the colour is put with a
// blend store. Neighbours outside the source read 0. Always marks the rectangle.
void copyrot(const DrawContext& ctx, Frame& source, float sx, float sy, float sw, float sh, Frame& dest,
             std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, float angle);

}  // namespace kobu::gfx

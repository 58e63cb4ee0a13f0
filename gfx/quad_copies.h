#pragma once
// The quadrilateral copy `copytrape`: a source rectangle mapped onto a destination
// quadrilateral with a horizontal top and bottom edge, or with a vertical left and right
// edge (the other two edges may slant).
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// Maps the source rectangle from (sl, st) to (sr, sb) onto the quadrilateral with corners
// 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right, nearest pixel, with plain stores
// (a source point outside stores 0). A quadrilateral of neither form draws and marks
// nothing; otherwise the four corners are marked.
void copytrape(const DrawContext& ctx, Frame& source, std::int32_t sl, std::int32_t st, std::int32_t sr,
               std::int32_t sb, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
               float y4);

}  // namespace kobu::gfx

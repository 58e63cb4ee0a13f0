#pragma once
// Textured triangles: the source triangle (tx_k, ty_k) mapped onto the destination
// triangle (x_k, y_k), vertex k onto vertex k, nearest pixel. The sprite composer draws a
// rotated sprite as two of them. Marks are the three destination vertices.
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// An alpha source blends into a 32-bit destination (alpha 255 copies, 0 leaves the
// pixel); other sources copy their colour.
void copytrans(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2, float tx3,
               float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3);

// Additive variant: each channel min(255, (A × (D + S × s_a / 255) + D × (255 − A)) / 255)
// with opacity alpha (0..255), drawn as an opaque colour that keeps the pixel's alpha.
void copytrans_add(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2, float tx3,
                   float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3,
                   std::int32_t alpha);

// The same two copies with every pixel's source point tested and drawn on its own, as the
// row loops must give them.
void copytrans_by_pixel(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2,
                        float tx3, float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3,
                        float y3);
void copytrans_add_by_pixel(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2,
                            float tx3, float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3,
                            float y3, std::int32_t alpha);

}  // namespace kobu::gfx

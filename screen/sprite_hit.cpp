/*
 * Undoes the layer offsets and then the stretch, in the reverse order of drawing, to find the
 * frame pixel under a screen point. The tests run from cheap to costly, and the pixel is read only
 * for 32-bit frames with alpha.
 */
#include "screen/sprite_hit.h"

#include "gfx/pixel_drawing.h"

namespace kobu::screen {

std::int32_t sprite_hit(const Sprite& sprite, const LayerTables& layers, std::int32_t px, std::int32_t py) {
  if (!sprite.in_use) return -1;
  std::int64_t x = std::int64_t{px} - layers.x[0];
  std::int64_t y = std::int64_t{py} - layers.y[0];
  const std::int32_t n = sprite_layer(sprite);
  if (n != 0) {
    x -= layers.x[static_cast<std::size_t>(n)];
    y -= layers.y[static_cast<std::size_t>(n)];
  }
  if (x < sprite.x || x >= std::int64_t{sprite.x} + sprite.w) return -1;
  if (y < sprite.y || y >= std::int64_t{sprite.y} + sprite.h) return -1;
  const gfx::Frame* frame = sprite.frame();
  if (!frame) return -1;
  // Inside the rectangle w and h are positive.
  const std::int64_t fx = (x - sprite.x) * sprite.src_w / sprite.w + sprite.src_x;
  // With h = 100, src_h = 50 and src_y = 10, row 99 gives 99 * 50 / 100 + 10 = 59, the last source
  // row.
  const std::int64_t fy = (y - sprite.y) * sprite.src_h / sprite.h + sprite.src_y;
  if (frame->bits_per_pixel == 32 && frame->has_alpha == 1) {
    // A point outside the frame reads −1, which is opaque.
    const auto value = static_cast<std::uint32_t>(gfx::point(*frame, clamp_to_int32(fx), clamp_to_int32(fy)));
    if ((value >> 24) == 0) return -1;
  }
  return sprite.priority;
}

}  // namespace kobu::screen

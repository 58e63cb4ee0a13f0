#include "gfx/map_copies.h"

#include "gfx/clipping.h"
#include "gfx/pixel_stores.h"

namespace kobu::gfx {
namespace {

// Each channel (c × a + p × (255 − a)) / 255 with the colour's own alpha, alpha byte 255.
std::uint32_t blend_opaque(std::uint32_t p, std::uint32_t c) {
  return 0xFF000000 | blend_channels(p, c, alpha_of(c));
}

// Calls fn(map pixel, destination pixel) over the clipped rectangle, rows from the top.
template <typename Fn>
void for_each_map_pixel(Frame& map, Frame& dest, const CopyRect& r, Fn fn) {
  const std::int32_t mb = bytes_per_pixel(map), db = bytes_per_pixel(dest);
  for (std::int64_t row = 0; row < r.h; ++row) {
    const std::uint8_t* m = pixel_address(map, r.sx, r.sy + row);
    std::uint8_t* d = pixel_address(dest, r.dx, r.dy + row);
    for (std::int64_t i = 0; i < r.w; ++i, m += mb, d += db) fn(m, d);
  }
}

}  // namespace

// An 8-bit map looks its bytes up in a table of offsets that are all 0, so it can only name
// texture pixel (0, 0); that is kept rather than guessing a coordinate layout. Maps of
// other depths name nothing.
void uvcopy(const DrawContext& ctx, Frame& texture, Frame& map, std::int32_t mx, std::int32_t my, Frame& dest,
            std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h) {
  frame_prepare(texture);
  frame_prepare(map);
  frame_prepare(dest);
  const CopyRect r = clip_copy(map, mx, my, dest, dx, dy, w, h);
  if (!r.empty() && drawable(dest)) {
    if (map.bits_per_pixel == 32) {
      if (dest.bits_per_pixel == 32)
        for_each_map_pixel(map, dest, r, [&](const std::uint8_t* m, std::uint8_t* d) {
          const std::uint32_t v = load32(m);
          if (alpha_of(v) == 0) return;
          store32(d, blend_opaque(load32(d), read_colour(texture, v & 0xFFF, (v >> 12) & 0xFFF)));
        });
    } else if (map.bits_per_pixel == 24) {
      for_each_map_pixel(map, dest, r, [&](const std::uint8_t* m, std::uint8_t* d) {
        if (m[0] == 0xFF && m[1] == 0xFF && m[2] == 0xFF) return;
        plain_store(dest, d, read_colour(texture, m[0], (m[2] << 4) | (m[1] >> 4)));
      });
    } else if (map.bits_per_pixel == 8) {
      for_each_map_pixel(map, dest, r, [&](const std::uint8_t* m, std::uint8_t* d) {
        if (*m != 0) plain_store(dest, d, read_colour(texture, 0, 0));
      });
    }
  }
  ctx.mark(dest, r.dx, r.dy);
  ctx.mark(dest, r.dx + r.w, r.dy + r.h);
}

}  // namespace kobu::gfx

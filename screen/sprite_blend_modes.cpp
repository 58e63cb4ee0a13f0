#include "screen/sprite_blend_modes.h"

#include <algorithm>

#include "gfx/pixel_stores.h"
#include "gfx/row_kernels.h"

namespace kobu::screen {
namespace {

bool has_alpha_pixels(const gfx::Frame& f) { return f.bits_per_pixel == 32 && f.has_alpha == 1; }

// Calls mix(s, d) for each pixel of the rectangle, s the sprite's colour, d the screen's
// word, and stores the opaque result.
template <typename Mix>
void blend_rect(const gfx::Frame& sprite, gfx::Frame& screen, const gfx::CopyRect& r, Mix mix) {
  if (r.empty() || screen.bits_per_pixel != 32 || !gfx::drawable(sprite)) return;
  for (std::int64_t i = 0; i < r.h; ++i) {
    for (std::int64_t j = 0; j < r.w; ++j) {
      const std::uint8_t* s = gfx::pixel_address(sprite, r.sx + j, r.sy + i);
      std::uint8_t* d = gfx::pixel_address(screen, r.dx + j, r.dy + i);
      if (!s || !d) continue;
      gfx::store32(d, mix(gfx::colour_at(sprite, s), gfx::load32(d)));
    }
  }
}

// Builds the opaque word from a per-channel formula f(s_c, d_c).
template <typename Channel>
std::uint32_t per_channel(std::uint32_t s, std::uint32_t d, Channel f) {
  std::uint32_t out = 0xFF000000;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::int64_t c = f(std::int64_t{gfx::channel(s, shift)}, std::int64_t{gfx::channel(d, shift)});
    out |= static_cast<std::uint32_t>(std::clamp<std::int64_t>(c, 0, 255)) << shift;
  }
  return out;
}

// Whether the rectangle lies inside both frames.
bool inside_both(const gfx::Frame& sprite, const gfx::Frame& screen, const gfx::CopyRect& r) {
  return r.sx >= 0 && r.sy >= 0 && r.dx >= 0 && r.dy >= 0 && r.sx + r.w <= sprite.width &&
         r.sy + r.h <= sprite.height && r.dx + r.w <= screen.width && r.dy + r.h <= screen.height;
}

}  // namespace

void blend_additive(const gfx::Frame& sprite, gfx::Frame& screen, const gfx::CopyRect& r, std::int32_t strength,
                    const gfx::RowKernels& k) {
  const std::int64_t a = strength;
  // A 32-bit sprite, another frame than the screen, at a strength of 0..255 goes a row at a
  // time: (A × (t + d) + d × (255 − A)) / 255 is d + A × t / 255 for t = s × s_a / 255.
  if (!r.empty() && screen.bits_per_pixel == 32 && sprite.bits_per_pixel == 32 && &sprite != &screen &&
      strength >= 0 && strength <= 255 && inside_both(sprite, screen, r)) {
    const auto n = static_cast<std::size_t>(r.w);
    const bool by_alpha = has_alpha_pixels(sprite);
    for (std::int64_t i = r.h; i-- > 0;)
      k.add_scaled(gfx::pixel_address(screen, r.dx, r.dy + i), gfx::pixel_address(sprite, r.sx, r.sy + i), n,
                   static_cast<std::uint32_t>(strength), by_alpha);
    return;
  }
  if (has_alpha_pixels(sprite)) {
    blend_rect(sprite, screen, r, [a](std::uint32_t s, std::uint32_t d) {
      const std::int64_t sa = gfx::alpha_of(s);
      return per_channel(s, d, [a, sa](std::int64_t sc, std::int64_t dc) {
        return (a * (sc * sa / 255 + dc) + dc * (255 - a)) / 255;
      });
    });
  } else {
    blend_rect(sprite, screen, r, [a](std::uint32_t s, std::uint32_t d) {
      return per_channel(s, d, [a](std::int64_t sc, std::int64_t dc) { return dc + sc * a / 256; });
    });
  }
}

void blend_hard_light(const gfx::Frame& sprite, gfx::Frame& screen, const gfx::CopyRect& r, std::int32_t strength,
                      const gfx::RowKernels& k) {
  const std::int64_t a = strength;
  const bool alpha = has_alpha_pixels(sprite);
  // A 32-bit sprite, another frame than the screen, at a strength of 0..255 goes a row at a
  // time.
  if (!r.empty() && screen.bits_per_pixel == 32 && sprite.bits_per_pixel == 32 && &sprite != &screen &&
      strength >= 0 && strength <= 255 && inside_both(sprite, screen, r)) {
    const auto n = static_cast<std::size_t>(r.w);
    for (std::int64_t i = r.h; i-- > 0;)
      k.hard_light(gfx::pixel_address(screen, r.dx, r.dy + i), gfx::pixel_address(sprite, r.sx, r.sy + i), n,
                   static_cast<std::uint32_t>(strength), alpha);
    return;
  }
  blend_rect(sprite, screen, r, [a, alpha](std::uint32_t s, std::uint32_t d) {
    const std::int64_t sa = alpha ? gfx::alpha_of(s) : 255;
    return per_channel(s, d, [a, sa](std::int64_t sc, std::int64_t dc) {
      const std::int64_t f = sa * (sc - 128);
      // Arithmetic shift of a non-negative product: f + 32640 is never below 0.
      const std::int64_t h = f < 0 ? (dc * (f + 32640) * 2) >> 16
                                   : ((2 * (f + 256 * dc - (dc * (f + 32640)) / 256) + 65280) / 256) - 256;
      // h is −1 for a black screen pixel under a mid-grey sprite pixel: 0, not a wrapped
      // byte.
      return (h * a + dc * (255 - a)) / 255;
    });
  });
}

}  // namespace kobu::screen

#include "gfx/plain_copies.h"

#include <cstring>

#include "gfx/clipping.h"
#include "gfx/pixel_stores.h"

namespace kobu::gfx {
namespace {

// Calls fn(source pixel, destination pixel) for every pixel of the clipped rectangle, rows
// from the top, pixels from the left.
template <typename Fn>
void for_each_pixel(Frame& source, Frame& dest, const CopyRect& r, Fn fn) {
  const std::int32_t sb = bytes_per_pixel(source);
  const std::int32_t db = bytes_per_pixel(dest);
  for (std::int64_t row = 0; row < r.h; ++row) {
    std::uint8_t* s = pixel_address(source, r.sx, r.sy + row);
    std::uint8_t* d = pixel_address(dest, r.dx, r.dy + row);
    for (std::int64_t i = 0; i < r.w; ++i, s += sb, d += db) fn(s, d);
  }
}

bool alpha_source(const Frame& f) { return f.bits_per_pixel == 32 && f.has_alpha; }

void mark_rect(const DrawContext& ctx, Frame& dest, const CopyRect& r) {
  ctx.mark(dest, r.dx, r.dy);
  ctx.mark(dest, r.dx + r.w, r.dy + r.h);
}

}  // namespace

void copy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest, std::int32_t dx,
          std::int32_t dy, std::int32_t w, std::int32_t h) {
  frame_prepare(source);
  frame_prepare(dest);
  const CopyRect r = clip_copy(source, sx, sy, dest, dx, dy, w, h);
  if (r.w < 0 || r.h < 0) return;
  if (!r.empty()) {
    if (source.bits_per_pixel == dest.bits_per_pixel && source.has_alpha == dest.has_alpha) {
      const auto bytes = static_cast<std::size_t>(r.w * bytes_per_pixel(source));
      if (bytes > 0)
        for (std::int64_t row = 0; row < r.h; ++row)
          std::memmove(pixel_address(dest, r.dx, r.dy + row), pixel_address(source, r.sx, r.sy + row), bytes);
    } else if (drawable(dest)) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        plain_store(dest, d, colour_at(source, s) | 0xFF000000);
      });
    }
  }
  mark_rect(ctx, dest, r);
}

void ccopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
           std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h) {
  frame_prepare(source);
  frame_prepare(dest);
  const CopyRect r = clip_copy(source, sx, sy, dest, dx, dy, w, h);
  if (!r.empty()) {
    if (alpha_source(source) && &source == &dest) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        const std::uint32_t v = load32(s);
        if (alpha_of(v) > 0) put_pixel(dest, d, v);
      });
    } else if (alpha_source(source) && alpha_source(dest)) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        const std::uint32_t v = load32(s);
        if (alpha_of(v) > 0) store32(d, alpha_over(load32(d), v, alpha_of(v)));
      });
    } else if (alpha_source(source)) {
      if (dest.bits_per_pixel == 32)
        for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
          store32(d, opaque_blend(ctx.blend_delta, load32(d), load32(s)));
        });
    } else if (drawable(dest)) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        const std::uint32_t v = colour_at(source, s);
        if (!is_green_key(v)) plain_store(dest, d, v);
      });
    }
  }
  mark_rect(ctx, dest, r);
}

void gcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
           std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::uint32_t tint) {
  frame_prepare(source);
  frame_prepare(dest);
  const CopyRect r = clip_copy(source, sx, sy, dest, dx, dy, w, h);
  if (!r.empty() && drawable(dest)) {
    const std::uint32_t tau = alpha_of(tint);
    const bool with_alpha = alpha_source(source);
    for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
      const std::uint32_t v = colour_at(source, s);
      if (with_alpha ? alpha_of(v) == 0 : is_green_key(v)) return;
      const std::uint32_t luminance = channel(v, 0) + 5 * channel(v, 16) + 6 * channel(v, 8);
      std::uint32_t out = with_alpha ? (v & 0xFF000000) : 0xFF000000;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t q = (channel(tint, shift) * luminance) / 3060;
        out |= ((tau * q + (256 - tau) * channel(v, shift)) >> 8) << shift;
      }
      plain_store(dest, d, out);
    });
  }
  mark_rect(ctx, dest, r);
}

void ncopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
           std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h) {
  frame_prepare(source);
  frame_prepare(dest);
  const CopyRect r = clip_copy(source, sx, sy, dest, dx, dy, w, h);
  if (!r.empty()) {
    if (source.bits_per_pixel == dest.bits_per_pixel) {
      const std::int64_t bytes = r.w * bytes_per_pixel(source);
      for (std::int64_t row = 0; row < r.h && bytes > 0; ++row) {
        const std::uint8_t* s = pixel_address(source, r.sx, r.sy + row);
        std::uint8_t* d = pixel_address(dest, r.dx, r.dy + row);
        for (std::int64_t k = 0; k < bytes; ++k) d[k] = static_cast<std::uint8_t>(~s[k]);
      }
    } else if (drawable(dest)) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        put_pixel(dest, d, ~colour_at(source, s));
      });
    }
  }
  mark_rect(ctx, dest, r);
}

}  // namespace kobu::gfx

#include "gfx/triangle_copies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "gfx/pixel_stores.h"
#include "gfx/transform_arithmetic.h"

namespace kobu::gfx {
namespace {

// A destination vertex (x, y) with its source point (u, v).
struct Vertex {
  float x, y, u, v;
};
using Triangle = std::array<Vertex, 3>;

// Ascending destination y, by the three swaps (equal y keep their order).
Triangle sorted_by_y(Triangle t) {
  if (t[1].y < t[0].y) std::swap(t[0], t[1]);
  if (t[0].y > t[2].y) std::swap(t[0], t[2]);
  if (t[1].y > t[2].y) std::swap(t[1], t[2]);
  return t;
}

// The point of edge `from`–`to` at height y, interpolated in single precision; the values
// of `from` when the edge is level.
Vertex on_edge(const Vertex& from, const Vertex& to, float y) {
  if (to.y == from.y) return from;
  const float t = y - from.y, dy = to.y - from.y;
  return {from.x + t * (to.x - from.x) / dy, y, from.u + t * (to.u - from.u) / dy, from.v + t * (to.v - from.v) / dy};
}

// Calls fn(destination pixel, x, y, source pixel) for every pixel of the triangle whose
// 16.16 source point lies inside the source, rows from the top, pixels from the left.
template <typename Fn>
void for_each_texel(Frame& source, Frame& dest, const Triangle& t, Fn fn) {
  const std::int64_t first_row = std::max(0, ceil_int(t[0].y));
  const std::int64_t last_row = std::min<std::int64_t>(floor_int(t[2].y), dest.height - 1);
  const std::int64_t u_limit = std::int64_t{source.width} * 65536, v_limit = std::int64_t{source.height} * 65536;
  const std::int32_t db = bytes_per_pixel(dest);
  for (std::int64_t row = first_row; row <= last_row; ++row) {
    const auto y = static_cast<float>(row);
    const bool upper = y < t[1].y;
    const Vertex a = upper ? on_edge(t[0], t[2], y) : on_edge(t[2], t[0], y);
    const Vertex b = upper ? on_edge(t[0], t[1], y) : on_edge(t[2], t[1], y);
    const Vertex& l = a.x < b.x ? a : b;
    const Vertex& r = a.x < b.x ? b : a;
    const float start = std::floor(l.x);
    float u, v, du = 0, dv = 0;
    if (r.x != l.x) {
      const float width = r.x - l.x;
      du = std::floor(65536.0f * (r.u - l.u) / width);
      dv = std::floor(65536.0f * (r.v - l.v) / width);
      u = std::floor(65536.0f * (l.u + (start - l.x) * (r.u - l.u) / width));
      v = std::floor(65536.0f * (l.v + (start - l.x) * (r.v - l.v) / width));
    } else {
      u = std::floor(65536.0f * l.u);
      v = std::floor(65536.0f * l.v);
    }
    // The integers fit 32 bits, so stepping across the widest frame fits 64 bits.
    std::int64_t x = floor_int(start);
    const std::int64_t end = std::min<std::int64_t>(ceil_int(r.x), dest.width);
    std::int64_t su = trunc_int(u), sv = trunc_int(v);
    const std::int64_t sdu = trunc_int(du), sdv = trunc_int(dv);
    if (x < 0) {
      su += sdu * -x;
      sv += sdv * -x;
      x = 0;
    }
    if (x >= end) continue;
    std::uint8_t* d = pixel_address(dest, x, row);
    // The source's geometry in locals: a store through a byte pointer may alias the
    // frame's own fields, which the compiler would otherwise read again at every pixel.
    // The tested point lies inside the source, so its address needs no test of its own.
    const std::uint8_t* const pixels = source.pixels;
    const std::int64_t width = source.width, top_row = source.height - 1;
    const std::int64_t sb = bytes_per_pixel(source);
    for (; x < end; ++x, d += db, su += sdu, sv += sdv) {
      if (su >= 0 && su < u_limit && sv >= 0 && sv < v_limit)
        fn(d, x, row, pixels + ((su >> 16) + (top_row - (sv >> 16)) * width) * sb);
    }
  }
}

Triangle triangle(float tx1, float ty1, float tx2, float ty2, float tx3, float ty3, float x1, float y1, float x2,
                  float y2, float x3, float y3) {
  return sorted_by_y({Vertex{x1, y1, tx1, ty1}, Vertex{x2, y2, tx2, ty2}, Vertex{x3, y3, tx3, ty3}});
}

void mark_vertices(const DrawContext& ctx, Frame& dest, const Triangle& t) {
  for (const Vertex& p : t) ctx.mark(dest, trunc_int(p.x), trunc_int(p.y));
}

// Source channel s over destination channel p with alpha 1..254: p + ⌊(s − p) × a / 256⌋.
std::uint32_t partial_blend(std::uint32_t p, std::uint32_t s, std::int32_t a) {
  std::uint32_t out = 0xFF000000;
  // Unrolled, the shifts are constants: a loop over them cost most of a turned alpha
  // sprite's time.
#pragma GCC unroll 3
  for (int shift = 0; shift <= 16; shift += 8) {
    const auto pc = static_cast<std::int32_t>(channel(p, shift));
    const auto sc = static_cast<std::int32_t>(channel(s, shift));
    out |= static_cast<std::uint32_t>(pc + (((sc - pc) * a) >> 8)) << shift;
  }
  return out;
}

}  // namespace

void copytrans(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2, float tx3,
               float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3) {
  frame_prepare(source);
  frame_prepare(dest);
  const Triangle t = triangle(tx1, ty1, tx2, ty2, tx3, ty3, x1, y1, x2, y2, x3, y3);
  const bool wide = dest.bits_per_pixel == 32 && source.bits_per_pixel == 32;
  if (wide && source.has_alpha) {
    for_each_texel(source, dest, t, [](std::uint8_t* d, std::int64_t, std::int64_t, const std::uint8_t* s) {
      const std::uint32_t v = load32(s);
      const std::uint32_t a = alpha_of(v);
      if (a == 255) store32(d, v);
      else if (a != 0) store32(d, partial_blend(load32(d), v, static_cast<std::int32_t>(a)));
    });
  } else if (wide) {
    for_each_texel(source, dest, t, [](std::uint8_t* d, std::int64_t, std::int64_t, const std::uint8_t* s) {
      std::memcpy(d, s, 4);
    });
  } else if (drawable(dest)) {
    for_each_texel(source, dest, t, [&](std::uint8_t* d, std::int64_t, std::int64_t, const std::uint8_t* s) {
      plain_store(dest, d, colour_at(source, s));
    });
  }
  mark_vertices(ctx, dest, t);
}

// An opacity outside 0..255 gives channels outside a byte, which are held to 0..255.
void copytrans_add(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2, float tx3,
                   float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3,
                   std::int32_t alpha) {
  frame_prepare(source);
  frame_prepare(dest);
  const Triangle t = triangle(tx1, ty1, tx2, ty2, tx3, ty3, x1, y1, x2, y2, x3, y3);
  const std::int64_t a = alpha;
  if (source.bits_per_pixel == 32 && dest.bits_per_pixel == 32 && alpha >= 0 && alpha <= 255) {
    // (A × (p + t) + p × (255 − A)) / 255 is p + A × t / 255 for t = s × s_a / 255, and
    // the point's blend store of an opaque colour keeps the pixel's alpha byte. Each pixel
    // is a `pset` of the point, whose marks matter only to a listener: the vertices' marks
    // below set the frame's changed flag in any case.
    const auto strength = static_cast<std::uint32_t>(alpha);
    for_each_texel(source, dest, t, [&](std::uint8_t* d, std::int64_t x, std::int64_t y, const std::uint8_t* s) {
      if (ctx.listener) {
        ctx.mark(dest, x, y);
        ctx.mark(dest, x, y);
      }
      const std::uint32_t p = load32(d), v = load32(s), sa = alpha_of(v);
      std::uint32_t out = p & 0xFF000000;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t c = channel(p, shift) + strength * (channel(v, shift) * sa / 255) / 255;
        out |= std::min<std::uint32_t>(c, 255) << shift;
      }
      store32(d, out);
    });
    mark_vertices(ctx, dest, t);
    return;
  }
  for_each_texel(source, dest, t, [&](std::uint8_t* d, std::int64_t x, std::int64_t y, const std::uint8_t* s) {
    const std::uint32_t dc = colour_at(dest, d), sc = colour_at(source, s);
    const std::int64_t sa = alpha_of(sc);
    std::uint32_t out = 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      const std::int64_t p = channel(dc, shift);
      const std::int64_t added = p + tdiv(std::int64_t{channel(sc, shift)} * sa, 255);
      const std::int64_t c = tdiv(a * added + p * (255 - a), 255);
      out |= static_cast<std::uint32_t>(std::clamp<std::int64_t>(c, 0, 255)) << shift;
    }
    put_pixel(dest, d, out);
    if (ctx.listener) {
      ctx.mark(dest, x, y);
      ctx.mark(dest, x, y);
    }
  });
  mark_vertices(ctx, dest, t);
}

}  // namespace kobu::gfx

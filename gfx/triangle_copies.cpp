#include "gfx/triangle_copies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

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

// The offsets k of 0..n whose point s + k × ds lies in 0..limit − 1: one run, since the
// point moves in a line. Empty runs come back with first ≥ end.
struct Run {
  std::int64_t first, end;
};
Run inside_run(std::int64_t s, std::int64_t ds, std::int64_t limit, std::int64_t n) {
  Run r{0, n};
  if (ds == 0) {
    if (s < 0 || s >= limit) r.end = 0;
  } else if (ds > 0) {
    r.first = std::max<std::int64_t>(r.first, -floor_div(s, ds));  // ⌈−s / ds⌉
    r.end = std::min<std::int64_t>(r.end, floor_div(limit - 1 - s, ds) + 1);
  } else {
    r.first = std::max<std::int64_t>(r.first, floor_div(s - limit, -ds) + 1);
    r.end = std::min<std::int64_t>(r.end, floor_div(s, -ds) + 1);
  }
  return r;
}

// One row of the triangle: `count` destination pixels from column x of row `row`, the
// first reading 16.16 source point (su, sv), each next one (sdu, sdv) further on.
struct TexelLine {
  std::int64_t x, row, count, su, sv, sdu, sdv;
};

// Calls line_fn(line) for every row of the triangle inside the destination, rows from the
// top; the points of a line may lie outside the source.
template <typename Fn>
void for_each_line(const Frame& dest, const Triangle& t, Fn line_fn) {
  const std::int64_t first_row = std::max(0, ceil_int(t[0].y));
  const std::int64_t last_row = std::min<std::int64_t>(floor_int(t[2].y), dest.height - 1);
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
    if (x < end) line_fn(TexelLine{x, row, end - x, su, sv, sdu, sdv});
  }
}

// Calls fn(destination pixel, x, y, source pixel) for every pixel of the triangle whose
// 16.16 source point lies inside the source, rows from the top, pixels from the left,
// each point tested on its own.
template <typename Fn>
void for_each_texel(Frame& source, Frame& dest, const Triangle& t, Fn fn) {
  const std::int64_t u_limit = std::int64_t{source.width} * 65536, v_limit = std::int64_t{source.height} * 65536;
  const std::int32_t db = bytes_per_pixel(dest);
  // The source's geometry in locals: a store through a byte pointer may alias the
  // frame's own fields, which the compiler would otherwise read again at every pixel.
  // The tested point lies inside the source, so its address needs no test of its own.
  const std::uint8_t* const pixels = source.pixels;
  const std::int64_t width = source.width, top_row = source.height - 1;
  const std::int64_t sb = bytes_per_pixel(source);
  for_each_line(dest, t, [&](const TexelLine& line) {
    std::uint8_t* d = pixel_address(dest, line.x, line.row);
    std::int64_t su = line.su, sv = line.sv;
    const std::int64_t end = line.x + line.count;
    for (std::int64_t x = line.x; x < end; ++x, d += db, su += line.sdu, sv += line.sdv) {
      if (su >= 0 && su < u_limit && sv >= 0 && sv < v_limit)
        fn(d, x, line.row, pixels + ((su >> 16) + (top_row - (sv >> 16)) * width) * sb);
    }
  });
}

// Calls fn(line) with each row's run of pixels whose point lies inside the source both
// ways, found at once instead of tested point by point.
template <typename Fn>
void for_each_run(const Frame& source, Frame& dest, const Triangle& t, Fn fn) {
  const std::int64_t u_limit = std::int64_t{source.width} * 65536, v_limit = std::int64_t{source.height} * 65536;
  for_each_line(dest, t, [&](const TexelLine& line) {
    const Run across = inside_run(line.su, line.sdu, u_limit, line.count);
    const Run down = inside_run(line.sv, line.sdv, v_limit, line.count);
    const std::int64_t first = std::max(across.first, down.first), end = std::min(across.end, down.end);
    if (first < end)
      fn(TexelLine{line.x + first, line.row, end - first, line.su + line.sdu * first, line.sv + line.sdv * first,
                   line.sdu, line.sdv});
  });
}

// Whether the row loops can draw the triangle: two distinct 32-bit frames (a copy within
// one frame reads pixels it wrote before in the same row) whose source's word indices fit
// the loops' 31 bits.
bool by_runs(const Frame& source, const Frame& dest) {
  return source.bits_per_pixel == 32 && dest.bits_per_pixel == 32 && &source != &dest && source.width < 32768 &&
         source.height < 32768;
}

// Calls fn(destination, texels, count) with each run's source words gathered into a row.
template <typename Fn>
void for_each_gathered_run(const DrawContext& ctx, const Frame& source, Frame& dest, const Triangle& t, Fn fn) {
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(dest.width));
  const std::uint8_t* const pixels = source.pixels;
  const std::int32_t width = source.width, top_row = source.height - 1;
  for_each_run(source, dest, t, [&](const TexelLine& run) {
    auto* row = reinterpret_cast<std::uint8_t*>(texels.data());
    const auto n = static_cast<std::size_t>(run.count);
    ctx.kernels->texel_gather(row, pixels, width, top_row, static_cast<std::uint32_t>(run.su),
                              static_cast<std::uint32_t>(run.sv), static_cast<std::uint32_t>(run.sdu),
                              static_cast<std::uint32_t>(run.sdv), n);
    fn(pixel_address(dest, run.x, run.row), row, n);
  });
}

// Source points come first in the arguments, but a vertex holds both points, so sorting by
// destination height keeps each corner with its texture point.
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

// With `runs`, distinct 32-bit frames go through the row loops a run at a time; without,
// every pixel is tested and drawn on its own (the reference the tests hold them to).
void draw_copytrans(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2, float tx3,
                    float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3, bool runs) {
  frame_prepare(source);
  frame_prepare(dest);
  const Triangle t = triangle(tx1, ty1, tx2, ty2, tx3, ty3, x1, y1, x2, y2, x3, y3);
  const bool wide = dest.bits_per_pixel == 32 && source.bits_per_pixel == 32;
  if (runs && by_runs(source, dest)) {
    const std::uint8_t* const pixels = source.pixels;
    const std::int32_t width = source.width, top_row = source.height - 1;
    if (source.has_alpha) {
      for_each_gathered_run(ctx, source, dest, t, [&](std::uint8_t* d, const std::uint8_t* texels, std::size_t n) {
        ctx.kernels->partial_over(d, texels, n);
      });
    } else {
      for_each_run(source, dest, t, [&](const TexelLine& run) {
        ctx.kernels->texel_gather(pixel_address(dest, run.x, run.row), pixels, width, top_row, static_cast<std::uint32_t>(run.su),
                                  static_cast<std::uint32_t>(run.sv), static_cast<std::uint32_t>(run.sdu),
                                  static_cast<std::uint32_t>(run.sdv), static_cast<std::size_t>(run.count));
      });
    }
  } else if (wide && source.has_alpha) {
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
void draw_copytrans_add(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2,
                        float tx3, float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3,
                        float y3, std::int32_t alpha, bool runs) {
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
    if (runs && !ctx.listener && by_runs(source, dest)) {
      // The additive light of the row loops, whose alpha 255 gives way to the pixel's own.
      std::vector<std::uint32_t> lit(static_cast<std::size_t>(dest.width));
      for_each_gathered_run(ctx, source, dest, t, [&](std::uint8_t* d, const std::uint8_t* texels, std::size_t n) {
        auto* out = reinterpret_cast<std::uint8_t*>(lit.data());
        std::memcpy(out, d, n * 4);
        ctx.kernels->add_scaled(out, texels, n, strength, true);
        for (std::size_t j = 0; j < n; ++j)
          store32(d + 4 * j, (lit[j] & 0x00FFFFFF) | (load32(d + 4 * j) & 0xFF000000));
      });
      mark_vertices(ctx, dest, t);
      return;
    }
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

}  // namespace

void copytrans(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2, float tx3,
               float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3) {
  draw_copytrans(ctx, source, tx1, ty1, tx2, ty2, tx3, ty3, dest, x1, y1, x2, y2, x3, y3, true);
}

void copytrans_by_pixel(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2,
                        float tx3, float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3,
                        float y3) {
  draw_copytrans(ctx, source, tx1, ty1, tx2, ty2, tx3, ty3, dest, x1, y1, x2, y2, x3, y3, false);
}

void copytrans_add(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2, float tx3,
                   float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3, float y3,
                   std::int32_t alpha) {
  draw_copytrans_add(ctx, source, tx1, ty1, tx2, ty2, tx3, ty3, dest, x1, y1, x2, y2, x3, y3, alpha, true);
}

void copytrans_add_by_pixel(const DrawContext& ctx, Frame& source, float tx1, float ty1, float tx2, float ty2,
                            float tx3, float ty3, Frame& dest, float x1, float y1, float x2, float y2, float x3,
                            float y3, std::int32_t alpha) {
  draw_copytrans_add(ctx, source, tx1, ty1, tx2, ty2, tx3, ty3, dest, x1, y1, x2, y2, x3, y3, alpha, false);
}

}  // namespace kobu::gfx

#include "gfx/blending_copies.h"

#include <algorithm>
#include <array>

#include "gfx/clipping.h"
#include "gfx/pixel_stores.h"
#include "gfx/row_walk.h"

namespace kobu::gfx {
namespace {

constexpr std::uint32_t kBlueKey = 0x000000FF;

bool is_blue_key(std::uint32_t colour) { return (colour & 0x00FFFFFF) == kBlueKey; }
bool alpha_frame(const Frame& f) { return f.bits_per_pixel == 32 && f.has_alpha; }
bool plain32(const Frame& f) { return f.bits_per_pixel == 32 && !f.has_alpha; }

using Spot = ClipPoint;

// Calls fn(pointers) for every pixel of a clipped w × h rectangle, rows from the top,
// pixels from the left; pointers[k] addresses the pixel of spots[k].
template <std::size_t N, typename Fn>
void for_each_pixel(const std::array<Spot, N>& spots, std::int64_t w, std::int64_t h, Fn fn) {
  std::array<std::int32_t, N> steps{};
  for (std::size_t k = 0; k < N; ++k) steps[k] = bytes_per_pixel(*spots[k].frame);
  for (std::int64_t row = 0; row < h; ++row) {
    std::array<std::uint8_t*, N> p{};
    for (std::size_t k = 0; k < N; ++k)
      p[k] = const_cast<std::uint8_t*>(pixel_address(*spots[k].frame, spots[k].x, spots[k].y + row));
    for (std::int64_t i = 0; i < w; ++i) {
      fn(p);
      for (std::size_t k = 0; k < N; ++k) p[k] += steps[k];
    }
  }
}

void mark_rect(const DrawContext& ctx, Frame& dest, std::int64_t x, std::int64_t y, std::int64_t w,
               std::int64_t h) {
  ctx.mark(dest, x, y);
  ctx.mark(dest, x + w, y + h);
}

// i × weight for every channel value i: the products of a mix with a fixed weight.
std::array<std::uint32_t, 256> product_table(std::uint32_t weight) {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) t[i] = i * weight;
  return t;
}

// The weight of the source in the alpha-over of `blendcopy` case 1 and case 3. A ratio of
// 256 over an opaque source would give 256, which neither fits the alpha byte nor leaves
// the destination a weight ≥ 0: it is capped at 255, a fully opaque source.
std::uint32_t source_weight(std::uint32_t alpha, std::int32_t r) {
  return std::min<std::uint32_t>(alpha * static_cast<std::uint32_t>(r) / 255, 255);
}

// The blend of `blendcopy` (and of `acopy` with dest = source1) on its clipped rectangle.
// Between two different 32-bit frames each row goes through the row loops.
bool blend_rows(const RowKernels& k, Frame& source, Frame& dest, const std::array<Spot, 2>& spots, std::int64_t w,
                std::int64_t h, std::int32_t r) {
  if (&source == &dest || source.bits_per_pixel != 32 || dest.bits_per_pixel != 32) return false;
  const auto n = static_cast<std::size_t>(w);
  const auto ur = static_cast<std::uint32_t>(r);
  const auto rows = [&](auto kernel) {
    for_each_row_up(dest, spots[0].x, spots[0].y, source, spots[1].x, spots[1].y, h, kernel);
  };
  if (alpha_frame(dest) && alpha_frame(source))
    rows([&](std::uint8_t* d, const std::uint8_t* s) { k.alpha_over(d, s, n, ur); });
  else if (alpha_frame(dest))
    rows([&](std::uint8_t* d, const std::uint8_t* s) { k.force_opaque(d, s, n, true); });
  else if (alpha_frame(source))
    rows([&](std::uint8_t* d, const std::uint8_t* s) { k.blend_store(d, s, n, ur, true); });
  else
    rows([&](std::uint8_t* d, const std::uint8_t* s) { k.mix(d, d, s, n, ur, MixAlpha::Zero, true); });
  return true;
}

void blend_into(const RowKernels& k, Frame& source, Frame& dest, const std::array<Spot, 2>& spots, std::int64_t w,
                std::int64_t h, std::int32_t r) {
  if (blend_rows(k, source, dest, spots, w, h, r)) return;
  // spots[0] is the destination, spots[1] the source.
  // Within one frame pixel by pixel, reading what was written: the plain row loops, one
  // pixel long.
  const RowKernels& plain = plain_row_kernels();
  const auto ur = static_cast<std::uint32_t>(r);
  if (alpha_frame(dest) && alpha_frame(source)) {
    for_each_pixel(spots, w, h, [&](const std::array<std::uint8_t*, 2>& p) { plain.alpha_over(p[0], p[1], 1, ur); });
  } else if (alpha_frame(dest)) {
    for_each_pixel(spots, w, h, [&](const std::array<std::uint8_t*, 2>& p) {
      const std::uint32_t v = colour_at(source, p[1]);
      if (!is_blue_key(v)) store32(p[0], v | 0xFF000000);
    });
  } else if ((dest.bits_per_pixel == 8 || plain32(dest)) && alpha_frame(source)) {
    for_each_pixel(spots, w, h, [&](const std::array<std::uint8_t*, 2>& p) {
      const std::uint32_t v = load32(p[1]);
      if (is_blue_key(v)) return;
      const std::uint32_t s = source_weight(alpha_of(v), r);
      if (s > 0) put_pixel(dest, p[0], (v & 0x00FFFFFF) | (s << 24));
    });
  } else if (plain32(dest) && plain32(source)) {
    for_each_pixel(spots, w, h, [&](const std::array<std::uint8_t*, 2>& p) {
      plain.mix(p[0], p[0], p[1], 1, ur, MixAlpha::Zero, true);
    });
  }
  // Any other pairing of depths draws nothing.
}

// The alpha-weighted crossfade of three alpha frames. The rectangle is clipped to the
// destination only; a source pixel outside its frame is absent. The ratio is a weight out
// of 255 here: 256 would leave source1 a weight of −1 and overflow the alpha byte, so it is
// taken as 255 (source2 alone).
void crossfade(const RowKernels& k, const Frame& source1, std::int64_t x1, std::int64_t y1, const Frame& source2, std::int64_t x2,
               std::int64_t y2, Frame& dest, std::int64_t dx, std::int64_t dy, std::int64_t w, std::int64_t h,
               std::int32_t ratio) {
  const Rect r = clip_one(dest, dx, dy, w, h);
  if (r.empty()) return;
  const std::uint32_t wc = static_cast<std::uint32_t>(std::min(ratio, 255));
  const std::uint32_t wb = 255 - wc;
  x1 += r.x - dx;
  y1 += r.y - dy;
  x2 += r.x - dx;
  y2 += r.y - dy;
  const auto within = [&](const Frame& f, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x + r.w <= f.width && y + r.h <= f.height;
  };
  if (within(source1, x1, y1) && within(source2, x2, y2) && !may_overlap(dest, r.y, source1, y1, r.h) &&
      !may_overlap(dest, r.y, source2, y2, r.h)) {
    // Both sources present everywhere: whole rows, bottom row first.
    for (std::int64_t row = r.h; row-- > 0;)
      k.crossfade(pixel_address(dest, r.x, r.y + row), pixel_address(source1, x1, y1 + row),
                  pixel_address(source2, x2, y2 + row), static_cast<std::size_t>(r.w), wc);
    return;
  }
  for (std::int64_t row = 0; row < r.h; ++row) {
    std::uint8_t* d = pixel_address(dest, r.x, r.y + row);
    for (std::int64_t i = 0; i < r.w; ++i, d += 4) {
      const std::uint8_t* pb = pixel_address(source1, x1 + i, y1 + row);
      const std::uint8_t* pc = pixel_address(source2, x2 + i, y2 + row);
      std::uint32_t out = 0;
      if (pb && pc) {
        // Both present: the plain row loop, one pixel long.
        plain_row_kernels().crossfade(d, pb, pc, 1, wc);
        continue;
      } else if (pc) {
        const std::uint32_t cv = load32(pc);
        out = (cv & 0x00FFFFFF) | ((wc * alpha_of(cv) / 255) << 24);
      } else if (pb) {
        const std::uint32_t bv = load32(pb);
        out = (bv & 0x00FFFFFF) | ((wb * alpha_of(bv) / 255) << 24);
      }
      store32(d, out);
    }
  }
}

// The mask byte of one position: a mask of a depth below 8 bits has no bytes per pixel and
// reads as 0 throughout.
struct MaskRow {
  const std::uint8_t* bytes = nullptr;
  std::uint32_t operator[](std::int64_t i) const { return bytes ? bytes[i] : 0; }
};

}  // namespace

void blendcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
               std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t ratio) {
  frame_prepare(source);
  frame_prepare(dest);
  std::array<Spot, 2> spots{Spot{&dest, dx, dy}, Spot{&source, sx, sy}};
  std::int64_t cw = w, ch = h;
  clip_together(spots, cw, ch);
  if (cw <= 0 || ch <= 0) return;
  blend_into(*ctx.kernels, source, dest, spots, cw, ch, clamp_ratio(ratio));
  mark_rect(ctx, dest, spots[0].x, spots[0].y, cw, ch);
}

void acopy(const DrawContext& ctx, Frame& source1, std::int32_t x1, std::int32_t y1, Frame& source2,
           std::int32_t x2, std::int32_t y2, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t w,
           std::int32_t h, std::int32_t ratio, bool use_mmx) {
  std::int32_t r = clamp_ratio(ratio);
  if (&dest == &source1) return blendcopy(ctx, source2, x2, y2, dest, dx, dy, w, h, r);
  Frame* b_frame = &source1;
  Frame* c_frame = &source2;
  if (&dest == &source2) {
    std::swap(b_frame, c_frame);
    std::swap(x1, x2);
    std::swap(y1, y2);
    r = 256 - r;
  }
  Frame& fb = *b_frame;
  Frame& fc = *c_frame;
  frame_prepare(fb);
  frame_prepare(fc);
  frame_prepare(dest);
  // Three frames: the rectangle as given is marked whatever is drawn.
  const auto mark_given = [&] { mark_rect(ctx, dest, dx, dy, w, h); };

  if (alpha_frame(dest) && alpha_frame(fb) && alpha_frame(fc)) {
    crossfade(*ctx.kernels, fb, x1, y1, fc, x2, y2, dest, dx, dy, w, h, r);
    return mark_given();
  }
  std::array<Spot, 3> spots{Spot{&dest, dx, dy}, Spot{&fb, x1, y1}, Spot{&fc, x2, y2}};
  std::int64_t cw = w, ch = h;
  clip_together(spots, cw, ch);
  if (cw > 0 && ch > 0) {
    const auto ur = static_cast<std::uint32_t>(r);
    if (dest.bits_per_pixel == 32 && fb.bits_per_pixel == 32 && fc.bits_per_pixel == 32) {
      // b + ⌊(c − b) × r / 256⌋ is ⌊(b × (256 − r) + c × r) / 256⌋: the step-table mix and
      // the parallel one give the same channels and differ only in the alpha byte.
      const MixAlpha alpha = use_mmx ? MixAlpha::Mixed : MixAlpha::Zero;
      if (!may_overlap(dest, spots[0].y, fb, spots[1].y, ch) && !may_overlap(dest, spots[0].y, fc, spots[2].y, ch)) {
        const auto n = static_cast<std::size_t>(cw);
        for (std::int64_t row = ch; row-- > 0;)
          ctx.kernels->mix(pixel_address(dest, spots[0].x, spots[0].y + row),
                           pixel_address(fb, spots[1].x, spots[1].y + row),
                           pixel_address(fc, spots[2].x, spots[2].y + row), n, ur, alpha, false);
      } else {
        // The destination is a source too: pixel by pixel, reading what was written.
        for_each_pixel(spots, cw, ch, [&](const std::array<std::uint8_t*, 3>& p) {
          plain_row_kernels().mix(p[0], p[1], p[2], 1, ur, alpha, false);
        });
      }
    } else if (drawable(dest)) {
      const auto keep = product_table(256 - ur);
      const auto take = product_table(ur);
      for_each_pixel(spots, cw, ch, [&](const std::array<std::uint8_t*, 3>& p) {
        const std::uint32_t bv = colour_at(fb, p[1]);
        const std::uint32_t cv = colour_at(fc, p[2]);
        if (is_blue_key(cv)) return;
        if (bv == cv) return plain_store(dest, p[0], bv);
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8)
          out |= ((take[channel(cv, shift)] + keep[channel(bv, shift)]) >> 8) << shift;
        plain_store(dest, p[0], out);
      });
    }
  }
  mark_given();
}

void acmcopy(const DrawContext& ctx, Frame& source1, std::int32_t x1, std::int32_t y1, Frame& source2,
             std::int32_t x2, std::int32_t y2, const Frame* mask, std::int32_t mx, std::int32_t my, Frame& dest,
             std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t base,
             std::int32_t offset, std::int32_t gain, bool use_mmx) {
  frame_prepare(source1);
  frame_prepare(source2);
  frame_prepare(dest);
  const Frame no_pixels;
  const Frame& m = mask ? *mask : no_pixels;
  std::array<Spot, 4> spots{Spot{&dest, dx, dy}, Spot{&source1, x1, y1}, Spot{&source2, x2, y2},
                            Spot{&m, mx, my}};
  std::int64_t cw = w, ch = h;
  clip_together(spots, cw, ch);
  if (cw > 0 && ch > 0) {
    const std::array<Spot, 3> drawn{spots[0], spots[1], spots[2]};
    const bool bytes_mask = m.bits_per_pixel >= 8;
    const bool wide = dest.bits_per_pixel == 32 && source1.bits_per_pixel == 32 && source2.bits_per_pixel == 32;
    std::array<std::uint32_t, 256> table{};
    if (wide)
      for (std::uint32_t v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint32_t>(std::clamp<std::int64_t>(threshold(base, offset, gain, v), 0, 255));
    // One row at a time, so that the mask is read from the start of its clipped row.
    for (std::int64_t row = 0; row < ch; ++row) {
      const MaskRow mrow{bytes_mask ? pixel_address(m, spots[3].x, spots[3].y + row) : nullptr};
      std::array<Spot, 3> line = drawn;
      for (Spot& s : line) s.y += row;
      std::int64_t i = 0;
      if (wide) {
        // Each pixel's weight from the table, then the row loop, a stretch of the row at a time.
        // A source that is the destination elsewhere than at the same place is read as the
        // pixels are written, in order: the plain loop, which goes pixel by pixel.
        const auto apart = [&](const Spot& s) {
          return !may_overlap(dest, spots[0].y, *s.frame, s.y, ch) || (s.x == spots[0].x && s.y == spots[0].y);
        };
        const RowKernels& k = apart(spots[1]) && apart(spots[2]) ? *ctx.kernels : plain_row_kernels();
        constexpr std::int64_t kStretch = 256;
        std::uint8_t weights[kStretch];
        const MixAlpha alpha = use_mmx ? MixAlpha::Mixed : MixAlpha::Zero;
        for (; i < cw; i += kStretch) {
          const std::int64_t n = std::min(kStretch, cw - i);
          for (std::int64_t j = 0; j < n; ++j) weights[j] = static_cast<std::uint8_t>(table[mrow[i + j]]);
          k.weighted_mix(pixel_address(dest, line[0].x + i, line[0].y),
                         pixel_address(source1, line[1].x + i, line[1].y),
                         pixel_address(source2, line[2].x + i, line[2].y), weights, static_cast<std::size_t>(n), alpha);
        }
      } else if (drawable(dest)) {
        for_each_pixel(line, cw, 1, [&](const std::array<std::uint8_t*, 3>& p) {
          const std::int64_t u = threshold(base, offset, gain, mrow[i++]);
          if (u <= 0) return plain_store(dest, p[0], colour_at(source2, p[2]));
          if (u >= 255) return plain_store(dest, p[0], colour_at(source1, p[1]));
          const std::uint32_t bv = colour_at(source1, p[1]);
          const std::uint32_t cv = colour_at(source2, p[2]);
          const auto uu = static_cast<std::uint32_t>(u);
          std::uint32_t out = 0;
          for (int shift = 0; shift <= 16; shift += 8)
            out |= ((channel(cv, shift) * (255 - uu) + channel(bv, shift) * uu) / 255) << shift;
          plain_store(dest, p[0], out);
        });
      }
    }
  }
  mark_rect(ctx, dest, spots[0].x, spots[0].y, cw, ch);
}

void acmcopy_scaled(const DrawContext& ctx, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t dw,
                    std::int32_t dh, const Frame& source1, std::int32_t x1, std::int32_t y1, std::int32_t w1,
                    std::int32_t h1, const Frame& source2, std::int32_t x2, std::int32_t y2, std::int32_t w2,
                    std::int32_t h2, const Frame& mask, std::int32_t mx, std::int32_t my, std::int32_t mw,
                    std::int32_t mh, std::int32_t base, std::int32_t offset, std::int32_t gain) {
  frame_prepare(dest);
  // Only the part of dw × dh that lands inside the destination is visited: every other
  // write would be skipped, so the result is the same and the work stays bounded.
  const Rect r = clip_one(dest, dx, dy, dw, dh);
  if (!r.empty() && drawable(dest)) {
    // The mask byte of a point is the first byte of its pixel; 0 outside the mask or in a
    // mask of a depth below 8 bits.
    const auto mask_byte = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
      const std::uint8_t* p = mask.bits_per_pixel >= 8 ? pixel_address(mask, x, y) : nullptr;
      return p ? *p : 0;
    };
    for (std::int64_t y = r.y; y < r.y + r.h; ++y) {
      const std::int64_t i = y - dy;
      std::uint8_t* d = pixel_address(dest, r.x, y);
      for (std::int64_t x = r.x; x < r.x + r.w; ++x, d += bytes_per_pixel(dest)) {
        const std::int64_t j = x - dx;
        const std::int64_t u =
            threshold(base, offset, gain, mask_byte(mx + j * mw / dw, my + i * mh / dh));
        const auto first = [&] { return read_colour(source1, x1 + j * w1 / dw, y1 + i * h1 / dh); };
        const auto second = [&] { return read_colour(source2, x2 + j * w2 / dw, y2 + i * h2 / dh); };
        if (u <= 0) {
          plain_store(dest, d, second());
        } else if (u >= 255) {
          plain_store(dest, d, first());
        } else {
          const std::uint32_t bv = first();
          const std::uint32_t cv = second();
          const auto uu = static_cast<std::uint32_t>(u);
          std::uint32_t out = 0;
          for (int shift = 0; shift <= 16; shift += 8)
            out |= ((channel(bv, shift) * uu + channel(cv, shift) * (255 - uu)) / 255) << shift;
          plain_store(dest, d, out);
        }
      }
    }
  }
  mark_rect(ctx, dest, dx, dy, dw, dh);
}

}  // namespace kobu::gfx

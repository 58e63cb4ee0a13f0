/*
 * Copies a rectangle of pixels from one frame to another as it is, with transparency, tinted or
 * inverted. The four operations share one path: prepare both frames, clip the rectangle with
 * clip_copy, draw, then mark the destination through the context. The drawing step picks a route
 * from the depths, the alpha kinds and whether the rows may overlap: whole-row moves or the
 * context's row kernels where they fit, else a loop over single pixels. That loop goes down and to
 * the right, and its order shows in the result when a frame is copied onto itself, so it cannot be
 * swapped freely for a row kernel.
 */
#include "gfx/plain_copies.h"

#include <cstring>

#include "gfx/clipping.h"
#include "gfx/pixel_stores.h"
#include "gfx/row_walk.h"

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
    // fn takes the source first, while the callbacks given to for_each_row_up take the destination
    // first. The two pointers step separately, so the depths may differ.
    for (std::int64_t i = 0; i < r.w; ++i, s += sb, d += db) fn(s, d);
  }
}

// The flag counts only at 32 bits; ccopy relies on this when it reads pixels with load32.
bool alpha_source(const Frame& f) { return f.bits_per_pixel == 32 && f.has_alpha; }

// The second corner lies one past the last pixel: dx = 10 and w = 5 mark columns 10 and 15, though
// 14 is the last one drawn.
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
  // Only a negative size leaves without marks; a size of zero skips the drawing but still reaches
  // mark_rect.
  if (r.w < 0 || r.h < 0) return;
  if (!r.empty()) {
    // Only the row ranges are compared, so blocks side by side on the same rows of one frame are
    // not told apart from overlapping ones.
    const bool apart = !may_overlap(source, r.sy, dest, r.dy, r.h);
    if (source.bits_per_pixel == dest.bits_per_pixel && source.has_alpha == dest.has_alpha) {
      const auto bytes = static_cast<std::size_t>(r.w * bytes_per_pixel(source));
      if (bytes == 0) {
        // Depths below 8 bits have no bytes to move.
      } else if (apart && r.w == source.width && r.w == dest.width) {
        // Whole rows of both frames follow each other in memory: one move from the
        // bottom row, the lowest address.
        std::memcpy(pixel_address(dest, 0, r.dy + r.h - 1), pixel_address(source, 0, r.sy + r.h - 1),
                    bytes * static_cast<std::size_t>(r.h));
      } else if (apart) {
        for_each_row_up(dest, r.dx, r.dy, source, r.sx, r.sy, r.h,
                        [&](std::uint8_t* d, const std::uint8_t* s) { std::memcpy(d, s, bytes); });
      } else {
        // memmove covers an overlap inside one row. Across rows the top-down order shows: a copy
        // one row down within a frame reads each row after it was overwritten, so row 0 repeats.
        for (std::int64_t row = 0; row < r.h; ++row)
          std::memmove(pixel_address(dest, r.dx, r.dy + row), pixel_address(source, r.sx, r.sy + row), bytes);
      }
    } else if (apart && source.bits_per_pixel == 32 && dest.bits_per_pixel == 32) {
      const auto n = static_cast<std::size_t>(r.w);
      for_each_row_up(dest, r.dx, r.dy, source, r.sx, r.sy, r.h,
                      [&](std::uint8_t* d, const std::uint8_t* s) { ctx.kernels->force_opaque(d, s, n, false); });
    } else if (drawable(dest)) {
      // An 8-bit destination keeps just the low byte of the colour, not the source's index:
      // 0xFF123456 is stored as 0x56.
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
    const auto n = static_cast<std::size_t>(r.w);
    const RowKernels& k = *ctx.kernels;
    const auto rows = [&](auto kernel) {
      for_each_row_up(dest, r.dx, r.dy, source, r.sx, r.sy, r.h,
                      [&](std::uint8_t* d, const std::uint8_t* s) { kernel(d, s); });
    };
    if (alpha_source(source) && &source == &dest) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        const std::uint32_t v = load32(s);
        // The test is needed because put_pixel stores a value of alpha 0 as it is, which would
        // wipe out the pixel instead of leaving it.
        if (alpha_of(v) > 0) put_pixel(dest, d, v);
      });
    } else if (alpha_source(source) && alpha_source(dest)) {
      // A source alpha of 0 leaves the pixel: the alpha-over of weight 0 gives it back.
      rows([&](std::uint8_t* d, const std::uint8_t* s) { k.alpha_over(d, s, n, 255); });
    } else if (alpha_source(source)) {
      // With an 8-bit destination nothing is drawn here, yet the rectangle is still marked.
      if (dest.bits_per_pixel == 32) rows([&](std::uint8_t* d, const std::uint8_t* s) { k.opaque_blend(d, s, n); });
    } else if (source.bits_per_pixel == 32 && dest.bits_per_pixel == 32 &&
               !may_overlap(source, r.sy, dest, r.dy, r.h)) {
      rows([&](std::uint8_t* d, const std::uint8_t* s) { k.keyed_copy(d, s, n); });
    } else if (drawable(dest)) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        const std::uint32_t v = colour_at(source, s);
        // The key is tested on the colour after the palette lookup, so an 8-bit source skips every
        // index whose entry is pure green.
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
    const auto tinted = [&](std::uint32_t v) {
      // The weights add up to 12, so the largest luminance is 12 × 255 = 3060 and q never exceeds
      // the tint's own channel.
      const std::uint32_t luminance = channel(v, 0) + 5 * channel(v, 16) + 6 * channel(v, 8);
      std::uint32_t out = with_alpha ? (v & 0xFF000000) : 0xFF000000;
      for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t q = (channel(tint, shift) * luminance) / 3060;
        // A tint alpha of 0 gives the channel back unchanged, and the weights add up to 256, so no
        // channel spills into the next. Tint 0x80FF0000 on 0xFF808080: luminance 1536, q is 128
        // for red and 0 for the others, giving 0xFF804040.
        out |= ((tau * q + (256 - tau) * channel(v, shift)) >> 8) << shift;
      }
      return out;
    };
    if (source.bits_per_pixel == 32 && dest.bits_per_pixel == 32 && !may_overlap(source, r.sy, dest, r.dy, r.h)) {
      // Apart, a row at a time through the row loops.
      const auto n = static_cast<std::size_t>(r.w);
      for_each_row_up(dest, r.dx, r.dy, source, r.sx, r.sy, r.h,
                      [&](std::uint8_t* d, const std::uint8_t* s) { ctx.kernels->tint(d, s, n, tint, with_alpha); });
    } else {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        const std::uint32_t v = colour_at(source, s);
        // Skipped pixels leave the destination alone; the others replace it without blending, a
        // partly transparent source passing on its alpha.
        if (with_alpha ? alpha_of(v) == 0 : is_green_key(v)) return;
        plain_store(dest, d, tinted(v));
      });
    }
  }
  mark_rect(ctx, dest, r);
}

void ncopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
           std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h) {
  frame_prepare(source);
  frame_prepare(dest);
  const CopyRect r = clip_copy(source, sx, sy, dest, dx, dy, w, h);
  if (!r.empty()) {
    if (source.bits_per_pixel == dest.bits_per_pixel && !may_overlap(source, r.sy, dest, r.dy, r.h)) {
      // Apart, the bytes go a word at a time through the row loops, the odd bytes of an
      // 8-bit row one by one.
      const auto bytes = static_cast<std::size_t>(r.w * bytes_per_pixel(source));
      for_each_row_up(dest, r.dx, r.dy, source, r.sx, r.sy, r.h, [&](std::uint8_t* d, const std::uint8_t* s) {
        ctx.kernels->invert(d, s, bytes / 4);
        // The kernel has done the whole words: for 10 bytes it inverts 2 words, and this loop does
        // bytes 8 and 9.
        for (std::size_t k = bytes & ~std::size_t{3}; k < bytes; ++k) d[k] = static_cast<std::uint8_t>(~s[k]);
      });
    } else if (source.bits_per_pixel == dest.bits_per_pixel) {
      const std::int64_t bytes = r.w * bytes_per_pixel(source);
      for (std::int64_t row = 0; row < r.h && bytes > 0; ++row) {
        const std::uint8_t* s = pixel_address(source, r.sx, r.sy + row);
        std::uint8_t* d = pixel_address(dest, r.dx, r.dy + row);
        // Bytes written earlier may be read again: copying an 8-bit row one pixel to the right
        // within a frame makes the first value alternate between inverted and plain.
        for (std::int64_t k = 0; k < bytes; ++k) d[k] = static_cast<std::uint8_t>(~s[k]);
      }
    } else if (drawable(dest)) {
      for_each_pixel(source, dest, r, [&](const std::uint8_t* s, std::uint8_t* d) {
        // The alpha byte is inverted too and steers the blend: a palette entry with top byte 0
        // becomes alpha 255, so its inverted channels fully replace those of a 32-bit pixel, whose
        // own alpha stays.
        put_pixel(dest, d, ~colour_at(source, s));
      });
    }
  }
  mark_rect(ctx, dest, r);
}

}  // namespace kobu::gfx

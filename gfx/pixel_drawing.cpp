#include "gfx/pixel_drawing.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/clipping.h"
#include "gfx/pixel_stores.h"
#include "gfx/row_kernels.h"

namespace kobu::gfx {
namespace {

// Division in C++ rounds toward zero, so a quotient with a remainder and unlike signs is lowered
// by one: −3 / 2 gives −1, then −2. The numerator needs 128 bits because a step times a length in
// `line` can come near 2^64.
std::int64_t floor_div(__int128 a, std::int64_t b) {
  __int128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return static_cast<std::int64_t>(q);
}

// Address of the first pixel of a clipped rectangle row.
std::uint8_t* row_start(Frame& frame, std::int64_t x, std::int64_t y) { return pixel_address(frame, x, y); }

void fill_rect(const RowKernels& kernels, Frame& frame, const Rect& r, std::uint32_t colour) {
  // A colour of four equal bytes (black above all) is a byte fill; whole rows of the frame
  // are one block, from the bottom row, the lowest address.
  if (frame.bits_per_pixel == 32 && colour == (colour & 0xFF) * 0x01010101u) {
    const auto bytes = static_cast<std::size_t>(r.w * 4);
    const int byte = static_cast<int>(colour & 0xFF);
    if (r.w == frame.width) {
      std::memset(row_start(frame, 0, r.y + r.h - 1), byte, bytes * static_cast<std::size_t>(r.h));
    } else {
      for (std::int64_t row = r.y + r.h; row-- > r.y;) std::memset(row_start(frame, r.x, row), byte, bytes);
    }
    return;
  }
  if (frame.bits_per_pixel == 32) {
    // Whole rows of the frame are one run, from the bottom row, the lowest address.
    const auto n = static_cast<std::size_t>(r.w);
    if (r.w == frame.width) kernels.fill(row_start(frame, 0, r.y + r.h - 1), n * static_cast<std::size_t>(r.h), colour);
    else for (std::int64_t row = r.y + r.h; row-- > r.y;) kernels.fill(row_start(frame, r.x, row), n, colour);
    return;
  }
  for (std::int64_t row = r.y; row < r.y + r.h; ++row) {
    std::uint8_t* p = row_start(frame, r.x, row);
    if (frame.bits_per_pixel == 8) std::memset(p, static_cast<std::uint8_t>(colour), static_cast<std::size_t>(r.w));
  }
}

}  // namespace

void pset(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::uint32_t colour) {
  frame_prepare(frame);
  if (std::uint8_t* p = pixel_address(frame, x, y)) put_pixel(frame, p, colour);
  ctx.mark(frame, x, y);
  ctx.mark(frame, x, y);
}

// A 32-bit pixel of 0xFFFFFFFF also comes back as −1, the same value as a point outside the frame.
std::int32_t point(const Frame& frame, std::int32_t x, std::int32_t y) {
  const std::uint8_t* p = pixel_address(frame, x, y);
  if (!p) return -1;
  if (frame.bits_per_pixel == 8) return *p;
  if (frame.bits_per_pixel == 32) return static_cast<std::int32_t>(load32(p));
  return -1;
}

void line(const DrawContext& ctx, Frame& frame, std::int32_t x1, std::int32_t y1, std::int32_t x2,
          std::int32_t y2, std::uint32_t colour) {
  frame_prepare(frame);
  const std::int64_t dx = std::int64_t{x2} - x1;
  const std::int64_t dy = std::int64_t{y2} - y1;
  if (dx == 0 && dy == 0) {
    if (std::uint8_t* p = pixel_address(frame, x1, y1)) put_pixel(frame, p, colour);
  } else {
    const std::int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    // Adding half the length before the floor rounds to the nearest pixel. From (0, 0) to (5, 2),
    // n is 5 and h is 2, so steps 0 to 5 give y = 0, 0, 1, 1, 2, 2.
    const std::int64_t h = n / 2;
    // Along the longer axis the line moves exactly one pixel per step, so only the steps
    // whose coordinate on that axis lies inside the frame can store anything.
    const bool x_major = (dx < 0 ? -dx : dx) == n;
    const std::int64_t start = x_major ? x1 : y1;
    const std::int64_t sign = (x_major ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t limit = x_major ? frame.width : frame.height;
    // These are the steps at which the longer axis enters and leaves the frame. Going right from x
    // = −100 in a frame 640 wide, they are 100 and 739, which land on x = 0 and x = 639. The loop
    // is thus bounded by the frame's size however long the line is; the shorter axis is still
    // tested at each pixel.
    std::int64_t k_lo = sign > 0 ? -start : start - (limit - 1);
    std::int64_t k_hi = sign > 0 ? limit - 1 - start : start;
    k_lo = std::max<std::int64_t>(k_lo, 0);
    k_hi = std::min(k_hi, n);
    for (std::int64_t k = k_lo; k <= k_hi; ++k) {
      const std::int64_t px = x1 + floor_div(static_cast<__int128>(k) * dx + h, n);
      const std::int64_t py = y1 + floor_div(static_cast<__int128>(k) * dy + h, n);
      if (std::uint8_t* p = pixel_address(frame, px, py)) put_pixel(frame, p, colour);
    }
  }
  ctx.mark(frame, x1, y1);
  ctx.mark(frame, x2, y2);
}

void full(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::uint32_t colour) {
  frame_prepare(frame);
  const Rect r = clip_one(frame, x, y, w, h);
  if (!r.empty()) fill_rect(*ctx.kernels, frame, r, colour);
  ctx.mark(frame, r.x, r.y);
  ctx.mark(frame, r.x + r.w, r.y + r.h);
}

void fulla(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
           std::uint32_t colour) {
  const std::uint32_t s = alpha_of(colour);
  if (s == 0) {
    full(ctx, frame, x, y, w, h, colour & 0x00FFFFFF);
    return;
  }
  frame_prepare(frame);
  const Rect r = clip_one(frame, x, y, w, h);
  if (!r.empty()) {
    if (frame.bits_per_pixel == 8) {
      fill_rect(*ctx.kernels, frame, r, colour);
    } else if (frame.bits_per_pixel == 32) {
      // The row loops with the colour as a source row, a stretch of the row at a time: the
      // alpha-over of the colour (ratio 255 takes its own alpha), or without alpha the mix
      // (F_c × s + i × (256 − s)) >> 8 and alpha 0, the values of the per-call tables.
      constexpr std::int64_t kStretch = 256;
      std::uint32_t source[kStretch];
      std::fill(std::begin(source), std::end(source), colour);
      const auto* from = reinterpret_cast<const std::uint8_t*>(source);
      const RowKernels& k = *ctx.kernels;
      for (std::int64_t row = r.y; row < r.y + r.h; ++row) {
        for (std::int64_t i = 0; i < r.w; i += kStretch) {
          std::uint8_t* p = row_start(frame, r.x + i, row);
          const auto n = static_cast<std::size_t>(std::min(kStretch, r.w - i));
          if (frame.has_alpha) k.alpha_over(p, from, n, 255);
          else k.mix(p, p, from, n, s, MixAlpha::Zero, false);
        }
      }
    }
  }
  ctx.mark(frame, r.x, r.y);
  ctx.mark(frame, r.x + r.w, r.y + r.h);
}

ClipBox clip_box(const Frame& frame) {
  // The box starts inside out, so a frame with nothing drawn returns its width and height as
  // minimum and −1 as maximum. The maxima are inclusive.
  ClipBox box{frame.width, frame.height, -1, -1};
  if (!drawable(frame)) return box;
  for (std::int32_t y = 0; y < frame.height; ++y) {
    const std::uint8_t* p = pixel_address(frame, 0, y);
    for (std::int32_t x = 0; x < frame.width; ++x) {
      // Any non-zero bit counts in a 32-bit pixel, so opaque black, 0xFF000000, is drawn while 0
      // is not.
      const bool drawn = frame.bits_per_pixel == 8 ? p[x] != 0 : load32(p + 4 * std::size_t(x)) != 0;
      if (!drawn) continue;
      box.min_x = std::min(box.min_x, x);
      box.min_y = std::min(box.min_y, y);
      box.max_x = std::max(box.max_x, x);
      box.max_y = std::max(box.max_y, y);
    }
  }
  return box;
}

std::int32_t clip(const Frame& frame, std::int32_t what) {
  if (what < 0 || what > 3) return -1;
  const ClipBox box = clip_box(frame);
  const std::int32_t values[] = {box.min_x, box.min_y, box.max_x, box.max_y};
  return values[what];
}

std::vector<std::uint8_t> read_rectangle(const Frame* frame, std::int32_t x, std::int32_t y, std::int32_t sw,
                                         std::int32_t sh, std::int32_t w, std::int32_t h) {
  std::vector<std::uint8_t> out;
  // The product is taken in 64 bits and held to a quarter of the string limit, so the four bytes
  // per pixel stay within it.
  if (w <= 0 || h <= 0 || std::int64_t{w} * h > kMaxStringBytes / 4) return out;
  try {
    out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  } catch (const std::bad_alloc&) {
    return {};
  }
  std::uint8_t* o = out.data();
  for (std::int64_t i = 0; i < h; ++i) {
    const std::int64_t py = y + (i * sh) / h;
    for (std::int64_t j = 0; j < w; ++j, o += 4) {
      // Picks the nearest source column at or before the scaled position: 2 columns spread over 4
      // are read as 0, 0, 1, 1.
      const std::int64_t px = x + (j * sw) / w;
      // This white stays for a null frame, a point outside the frame and depths other than 8 and
      // 32. An 8-bit pixel gives its index, not its palette colour.
      std::uint32_t v = 0xFFFFFFFF;
      if (const std::uint8_t* p = frame ? pixel_address(*frame, px, py) : nullptr) {
        if (frame->bits_per_pixel == 8) v = 0xFF000000 | *p;
        else if (frame->bits_per_pixel == 32) v = 0xFF000000 | load32(p);
      }
      store32(o, v);
    }
  }
  return out;
}

void draw_rectangle(const DrawContext& ctx, Frame* frame, const std::uint8_t* data, std::size_t size,
                    std::int32_t sw, std::int32_t sh, std::int32_t x, std::int32_t y, std::int32_t w,
                    std::int32_t h) {
  if (!frame || !data || w <= 0 || h <= 0) return;
  // Every point of the rectangle goes through pset, which marks it even outside the frame.
  // Marks only widen a box, and each axis on its own, so the points outside the frame mark
  // exactly what the rectangle's two corners mark; the points inside are marked by their
  // psets below.
  const bool reaches_outside = x < 0 || y < 0 || std::int64_t{x} + w > frame->width ||
                               std::int64_t{y} + h > frame->height;
  if (reaches_outside) {
    frame_prepare(*frame);
    ctx.mark(*frame, x, y);
    ctx.mark(*frame, std::int64_t{x} + w - 1, std::int64_t{y} + h - 1);
  }
  const std::int64_t words = static_cast<std::int64_t>(size / 4);
  const std::int64_t i_lo = std::max<std::int64_t>(0, -std::int64_t{y});
  const std::int64_t i_hi = std::min<std::int64_t>(h, std::int64_t{frame->height} - y);
  const std::int64_t j_lo = std::max<std::int64_t>(0, -std::int64_t{x});
  const std::int64_t j_hi = std::min<std::int64_t>(w, std::int64_t{frame->width} - x);
  for (std::int64_t i = i_lo; i < i_hi; ++i) {
    const std::int64_t row = (i * sh) / h * sw;
    for (std::int64_t j = j_lo; j < j_hi; ++j) {
      const std::int64_t index = row + (j * sw) / w;
      if (index < 0 || index >= words) continue;
      pset(ctx, *frame, static_cast<std::int32_t>(x + j), static_cast<std::int32_t>(y + i),
           load32(data + 4 * static_cast<std::size_t>(index)));
    }
  }
}

}  // namespace kobu::gfx

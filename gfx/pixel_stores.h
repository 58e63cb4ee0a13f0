#pragma once
// The pixel stores and the colour read that every drawing operation shares. v is a colour
// 0xAARRGGBB, a = v >> 24 its alpha; a pointer addresses one pixel of the frame given.
// Only 8-bit and 32-bit frames are written; other depths are left untouched.
#include <cstdint>
#include <cstring>

#include "gfx/blend_delta_table.h"
#include "gfx/frame.h"

namespace kobu::gfx {

inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

inline std::uint32_t channel(std::uint32_t v, int shift) { return (v >> shift) & 0xFF; }
inline std::uint32_t alpha_of(std::uint32_t v) { return v >> 24; }
inline std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

// The colour of a pixel: the stored value of a 32-bit frame, the palette entry of the
// index byte in any other depth.
inline std::uint32_t colour_at(const Frame& frame, const std::uint8_t* p) {
  return frame.bits_per_pixel == 32 ? load32(p) : frame.palette[*p];
}

// The colour of point (x, y); 0 outside the frame.
inline std::uint32_t read_colour(const Frame& frame, std::int64_t x, std::int64_t y) {
  const std::uint8_t* p = pixel_address(frame, x, y);
  return p ? colour_at(frame, p) : 0;
}

inline bool drawable(const Frame& frame) { return frame.bits_per_pixel == 8 || frame.bits_per_pixel == 32; }

// Plain store: the value as it is into a 32-bit frame, its low byte into an 8-bit one.
inline void plain_store(const Frame& frame, std::uint8_t* p, std::uint32_t v) {
  if (frame.bits_per_pixel == 32) store32(p, v);
  else if (frame.bits_per_pixel == 8) *p = static_cast<std::uint8_t>(v);
}

// Each colour channel (v_c × a + p_c × (255 − a)) / 255, the pixel's alpha kept.
inline std::uint32_t blend_channels(std::uint32_t p, std::uint32_t v, std::uint32_t a) {
  std::uint32_t out = p & 0xFF000000;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= ((channel(v, shift) * a + channel(p, shift) * (255 - a)) / 255) << shift;
  return out;
}

// Blend store (`put_pixel`): alpha 0 stores the value as it is; any other alpha blends
// the colour channels and keeps the pixel's alpha.
inline void put_pixel(const Frame& frame, std::uint8_t* p, std::uint32_t v) {
  if (frame.bits_per_pixel == 8) {
    *p = static_cast<std::uint8_t>(v);
  } else if (frame.bits_per_pixel == 32) {
    const std::uint32_t a = alpha_of(v);
    store32(p, a == 0 ? v : blend_channels(load32(p), v, a));
  }
}

// Blend-only store (`put_pixel_blend_only`): alpha 0 leaves the pixel as it is.
inline void put_pixel_blend_only(const Frame& frame, std::uint8_t* p, std::uint32_t v) {
  if (frame.bits_per_pixel == 8) {
    *p = static_cast<std::uint8_t>(v);
  } else if (frame.bits_per_pixel == 32) {
    const std::uint32_t a = alpha_of(v);
    if (a != 0) store32(p, blend_channels(load32(p), v, a));
  }
}

// Opaque blend of a 32-bit pixel: each channel p_c + (a × (v_c − p_c)) / 255 (the step
// never passes v_c), alpha 255; alpha 0 leaves the pixel.
inline std::uint32_t opaque_blend(BlendDeltaTable& table, std::uint32_t p, std::uint32_t v) {
  const std::uint32_t a = alpha_of(v);
  if (a == 0) return p;
  const std::int32_t* steps = table.row(a);
  std::uint32_t out = 0xFF000000;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::int32_t pc = static_cast<std::int32_t>(channel(p, shift));
    const std::int32_t vc = static_cast<std::int32_t>(channel(v, shift));
    out |= static_cast<std::uint32_t>(pc + steps[vc - pc + 256]) << shift;
  }
  return out;
}

// Alpha-over of a colour with source alpha s (1..255) on a pixel with alpha d.
inline std::uint32_t alpha_over(std::uint32_t p, std::uint32_t v, std::uint32_t s) {
  const std::uint32_t d = alpha_of(p);
  const std::uint32_t t = 255 * s + d * (255 - s);
  std::uint32_t out = (t / 255) << 24;
  for (int shift = 0; shift <= 16; shift += 8)
    out |= ((channel(v, shift) * s * 255 + channel(p, shift) * d * (255 - s)) / t) << shift;
  return out;
}

// The colour key of frames without alpha: pure green in the low 24 bits.
inline bool is_green_key(std::uint32_t colour) { return (colour & 0x00FFFFFF) == 0x0000FF00; }

}  // namespace kobu::gfx

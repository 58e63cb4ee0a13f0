#pragma once
// The sprite record, the per-layer offset and alpha tables, the wave parameters and the
// pending update region: what the sprite commands change and the composers read.
#include <algorithm>
#include <array>
#include <cstdint>

#include "gfx/frame_table.h"

namespace kobu::screen {

struct Sprite {
  std::int32_t in_use = 0;
  Sprite* prev = nullptr;
  Sprite* next = nullptr;
  // The frame shown is whatever this slot holds at drawing time.
  const gfx::FrameTable::Slot* frame_slot = nullptr;
  std::int32_t src_x = 0, src_y = 0, src_w = 0, src_h = 0;
  std::uint32_t flags = 0;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  std::int32_t priority = -1;  // negative: hidden, not in the display list
  float angle = 0.0f;          // radians about the centre of the destination rectangle
  std::int32_t mask_frame = -1;
  std::int32_t mask_base = 0, mask_offset = 0, mask_gain = 0;

  gfx::Frame* frame() const { return frame_slot ? frame_slot->get() : nullptr; }
};

// `flags` bits.
inline constexpr std::uint32_t kWrapHorizontally = 0x1;
inline constexpr std::uint32_t kWrapVertically = 0x2;
inline constexpr std::uint32_t kOwnAlpha = 0x8;

inline std::int32_t sprite_layer(const Sprite& s) { return static_cast<std::int32_t>((s.flags >> 4) & 0xF); }
inline std::int32_t sprite_own_alpha(const Sprite& s) {
  return (s.flags & kOwnAlpha) ? static_cast<std::int32_t>((s.flags >> 8) & 0xFF) : 255;
}
inline std::int32_t sprite_blend_mode(const Sprite& s) { return static_cast<std::int32_t>((s.flags >> 16) & 0xF); }

struct LayerTables {
  static constexpr std::int32_t kCount = 16;
  std::array<std::int32_t, kCount> x{};
  std::array<std::int32_t, kCount> y{};
  // Layers 1..15 stay invisible until a script gives them an alpha.
  std::array<std::int32_t, kCount> alpha{255};
};

struct WaveParameters {
  std::int32_t amplitude = 0;  // 0: off
  std::int32_t first_row = 0;
  std::int32_t end_row = 480;
  float amp_freq = 2.0943334f;
  float phase_freq = 1.57075f;
  float row_freq = 0.13089584f;
};

// A 64-bit screen coordinate cut into the 32-bit range of the update region (sums of
// hostile positions and sizes reach beyond it).
inline std::int32_t clamp_to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

struct ScreenPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Top-left corner of the sprite's screen rectangle: its position plus the offsets of layer
// 0 and, for another layer, of its own layer too. 64-bit sums wrap like the 32-bit ones of
// the stored fields.
inline ScreenPoint sprite_screen_position(const Sprite& s, const LayerTables& layers) {
  const std::int32_t n = sprite_layer(s);
  std::uint32_t left = static_cast<std::uint32_t>(s.x) + static_cast<std::uint32_t>(layers.x[0]);
  std::uint32_t top = static_cast<std::uint32_t>(s.y) + static_cast<std::uint32_t>(layers.y[0]);
  if (n != 0) {
    left += static_cast<std::uint32_t>(layers.x[static_cast<std::size_t>(n)]);
    top += static_cast<std::uint32_t>(layers.y[static_cast<std::size_t>(n)]);
  }
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)};
}

// The sprite's alpha scaled by layer 0's and, for another layer, by its own layer's alpha
// (each division truncating). 0 or less: the sprite is not drawn by the software composer.
inline std::int32_t sprite_effective_alpha(const Sprite& s, const LayerTables& layers) {
  std::int64_t a = std::int64_t{sprite_own_alpha(s)} * layers.alpha[0] / 255;
  const std::int32_t n = sprite_layer(s);
  if (n != 0) a = a * layers.alpha[static_cast<std::size_t>(n)] / 255;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a, INT32_MIN, INT32_MAX));
}

// The part of the screen whose appearance may have changed since the last presentation,
// inclusive bounds; empty when max_x < min_x.
struct UpdateRegion {
  static constexpr std::int32_t kEmptyMin = 1000;
  static constexpr std::int32_t kEmptyMax = -1;
  std::int32_t min_x = kEmptyMin, max_x = kEmptyMax;
  std::int32_t min_y = kEmptyMin, max_y = kEmptyMax;

  void widen(std::int32_t x, std::int32_t y) {
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  void reset() { *this = UpdateRegion{}; }
  bool empty() const { return max_x < min_x; }
};

}  // namespace kobu::screen

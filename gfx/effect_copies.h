#pragma once
// Copies that transform a picture by a rule: the mosaics of `mozcopy`, the displacement
// map of `modcopy`, the colour dodge of `pscopydiv` and the table conversion of `cnvcopy`.
// Arguments in script order; coordinates are widened to 64 bits before any arithmetic.
#include <array>
#include <cstdint>
#include <functional>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// 65536 / k for k = 1..256 and 65536 for k = 0, the dodge's division by a table. Filled on
// first use; a non-zero entry 0 shows that it is filled. The frame table owns one.
class ReciprocalTable {
 public:
  std::uint32_t operator[](std::uint32_t k) {
    if (entries_[0] == 0) fill();
    return entries_[k];
  }
  bool filled() const { return entries_[0] != 0; }

 private:
  void fill();
  std::array<std::uint32_t, 257> entries_{};
};

// Mosaic copy of (sx, sy, w, h) to (dx, dy): mode 0 turns each size × size block by 180
// degrees, mode 1 fills centred blocks with their centre value, mode 2 fills the four
// triangles of each block with an edge midpoint, mode 3 fills centred blocks with their
// average colour. A size below 2 is a plain `copy` whatever the mode; other modes draw
// nothing.
void mozcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest, std::int32_t dx,
             std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t size, std::int32_t mode);

// Each destination pixel taken from the source displaced by the map pixel at the same
// offset: an indexed map by nibbles scaled by strength / 16 (index 0 leaves the pixel), a
// 24-bit map by its bytes as an x offset and a signed 12-bit y offset (white leaves the
// pixel). A map of a depth below 8 bits has no bytes and draws nothing.
void modcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& map,
             std::int32_t mx, std::int32_t my, Frame& dest, std::int32_t dx, std::int32_t dy, std::int32_t w,
             std::int32_t h, std::int32_t strength);

// Colour dodge of the source by the layer, mixed into the destination by ratio, which is
// taken as 0..255 (values outside are clamped: the mix weights and the alpha byte are
// bytes). Marks the clipped rectangle, nothing when it is empty.
void pscopydiv(const DrawContext& ctx, ReciprocalTable& reciprocal, Frame& source, std::int32_t sx,
               std::int32_t sy, Frame& layer, std::int32_t lx, std::int32_t ly, Frame& dest, std::int32_t dx,
               std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t ratio);

using ConversionTable = std::array<std::int32_t, 256>;
// The frame of a number named in a conversion table; null when there is none.
using FrameLookup = std::function<const Frame*(std::int32_t number)>;

// Replaces each source index by its table entry. Into a 32-bit destination an entry from 1
// to 0x00FFFFFF names a frame whose stored value at the same offset is taken; an entry
// naming no frame reads as a frame without pixels, giving −1 like a point outside a frame.
// The source byte of a pixel is its first byte in storage (the index of an 8-bit frame).
void cnvcopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest, std::int32_t dx,
             std::int32_t dy, std::int32_t w, std::int32_t h, const ConversionTable& table,
             const FrameLookup& frame_of);

}  // namespace kobu::gfx

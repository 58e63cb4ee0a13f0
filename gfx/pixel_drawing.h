#pragma once
// Single pixels, lines, rectangle fills, the bounding box of drawn pixels, and the two
// byte-string transfers of frame rectangles (commands 548 and 549). Arguments are given
// in script order; every drawing marks its destination through the context.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// Blend store of `colour` at (x, y); marks (x, y) twice.
void pset(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::uint32_t colour);
// The stored value at (x, y): the index of an 8-bit frame, the word of a 32-bit frame; −1
// outside the frame or for another depth.
std::int32_t point(const Frame& frame, std::int32_t x, std::int32_t y);
// Blend stores along the line, both ends included; marks both ends.
void line(const DrawContext& ctx, Frame& frame, std::int32_t x1, std::int32_t y1, std::int32_t x2,
          std::int32_t y2, std::uint32_t colour);
// Plain store of `colour` into the clipped rectangle.
void full(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
          std::uint32_t colour);
// Fill with blending by the colour's alpha (alpha 0: `full` with the low 24 bits).
void fulla(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
           std::uint32_t colour);

// Bounding box of the non-zero pixels; width, height, −1, −1 when there are none (and for
// depths other than 8 and 32).
struct ClipBox {
  std::int32_t min_x, min_y, max_x, max_y;
  bool operator==(const ClipBox&) const = default;
};
ClipBox clip_box(const Frame& frame);
// `clip` frame, what: what 0 to 3 give min x, min y, max x, max y; other values −1. (What 4,
// the array of all four, is clip_box.)
std::int32_t clip(const Frame& frame, std::int32_t what);

// The longest byte string a script string can hold (its 32-bit length counts the NUL).
inline constexpr std::int64_t kMaxStringBytes = 0x7FFFFFFE;

// Command 548: samples the frame into w × h little-endian words, rows from the top: word
// (i, j) is the value at (x + j × sw / w, y + i × sh / h) with its top byte set to 0xFF;
// 0xFFFFFFFF outside the frame. A null frame (an invalid or destroyed number) reads as
// outside everywhere. Empty when w or h is not positive or the string would be too long.
std::vector<std::uint8_t> read_rectangle(const Frame* frame, std::int32_t x, std::int32_t y, std::int32_t sw,
                                         std::int32_t sh, std::int32_t w, std::int32_t h);

// Command 549: puts word ((i × sh) / h) × sw + (j × sw) / w of `data` with `pset` at
// (x + j, y + i). Points outside the frame store nothing but are marked, as pset marks
// them (by the rectangle's corners, which mark the same); words past the end of the data
// are not drawn. A null frame draws nothing.
void draw_rectangle(const DrawContext& ctx, Frame* frame, const std::uint8_t* data, std::size_t size,
                    std::int32_t sw, std::int32_t sh, std::int32_t x, std::int32_t y, std::int32_t w,
                    std::int32_t h);

}  // namespace kobu::gfx

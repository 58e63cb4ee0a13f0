#pragma once
// The special blend modes of sprites that mix the screen picture with the sprite's pixels
// by a formula of their own: mode 1 (additive) and mode 7 (hard light with the sprite on
// top). Both work on a rectangle already clipped to both frames and write opaque pixels
// (alpha 255) into the 32-bit screen picture; `strength` is the sprite's alpha, 0..255.
#include <cstdint>

#include "gfx/clipping.h"
#include "gfx/frame.h"
#include "gfx/row_kernels.h"

namespace kobu::screen {

// A 32-bit sprite frame with alpha: each channel min(255, (A × (s × s_a / 255 + d) +
// d × (255 − A)) / 255). Any other frame (without alpha, or 8-bit through its palette):
// min(255, d + s × A / 256). The row loops are this processor's fastest unless told.
void blend_additive(const gfx::Frame& sprite, gfx::Frame& screen, const gfx::CopyRect& r, std::int32_t strength,
                    const gfx::RowKernels& kernels = gfx::chosen_row_kernels());

// With f = s_a × (s − 128): f < 0 gives h = (d × (f + 32640) × 2) >> 16, otherwise
// h = ((2 × (f + 256 × d − (d × (f + 32640)) / 256) + 65280) / 256) − 256; the channel
// becomes (h × A + d × (255 − A)) / 255, limited to 0..255.
//
// A frame without alpha (and an 8-bit frame, through its palette) counts as opaque, s_a =
// 255, and its key colour is not treated specially: the same choice the additive mode
// makes for frames without alpha.
void blend_hard_light(const gfx::Frame& sprite, gfx::Frame& screen, const gfx::CopyRect& r, std::int32_t strength,
                      const gfx::RowKernels& kernels = gfx::chosen_row_kernels());

}  // namespace kobu::screen

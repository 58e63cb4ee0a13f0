#pragma once
// The hit test of `sphit`: whether a screen point lands on a visible pixel of a sprite.
#include <cstdint>

#include "screen/sprite.h"

namespace kobu::screen {

// The sprite's priority (negative for a hidden sprite) when (px, py) lies inside its
// unrotated screen rectangle over a frame pixel that is not fully transparent; −1 for a
// free slot, a point outside, a sprite without a frame, or a pixel of alpha 0 in a 32-bit
// frame with alpha.
std::int32_t sprite_hit(const Sprite& sprite, const LayerTables& layers, std::int32_t px, std::int32_t py);

}  // namespace kobu::screen

#pragma once
// The composer of the GDI and DirectDraw back ends: draws the sprites of the display list
// in priority order into the 32-bit screen picture, with every sprite attribute (layers,
// alpha, wrapping, scaling, rotation, masks, blend modes and the wave of the head sprite).
#include <cstdint>

#include "gfx/frame.h"
#include "gfx/frame_table.h"
#include "screen/scene.h"

namespace kobu::screen {

// Clears the picture and draws the display list into it. When the wave is on it first
// widens the pending update region by the rows it moves. `clock_ms` is the millisecond
// clock that drives the wave; `use_mmx` picks the arithmetic of the mask blend. False when
// the display list links a sprite to itself: the loop is reported and the picture must not
// be shown.
bool compose_software(Scene& scene, gfx::FrameTable& frames, gfx::Frame& picture, std::uint32_t clock_ms,
                      bool use_mmx);

}  // namespace kobu::screen

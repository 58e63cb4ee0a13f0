#pragma once
// Dissolve transitions: a fill and a copy that touch only the pixels whose threshold lies
// in [lo, hi). Over a 16 × 16 tile every threshold 0..255 occurs once, so growing ranges
// over successive frames cover each pixel exactly once.
#include <cstdint>

#include "gfx/draw_context.h"
#include "gfx/frame.h"

namespace kobu::gfx {

// Threshold of the pixel r rows and c columns from the clipped corner (both >= 0).
std::uint32_t dissolve_threshold(const StartupTables& tables, std::int64_t r, std::int64_t c);

void shufull(const DrawContext& ctx, Frame& frame, std::int32_t x, std::int32_t y, std::int32_t w,
             std::int32_t h, std::uint32_t colour, std::int32_t lo, std::int32_t hi);
void shucopy(const DrawContext& ctx, Frame& source, std::int32_t sx, std::int32_t sy, Frame& dest,
             std::int32_t dx, std::int32_t dy, std::int32_t w, std::int32_t h, std::int32_t lo, std::int32_t hi);

}  // namespace kobu::gfx

#pragma once
// The frames picture targets draw into: one of 8 and one of 32 bits, of odd sizes, and the
// places and alpha pairs a picture is put there with (inside, across each edge, outside).
#include <array>
#include <memory>

#include "gfx/frame.h"
#include "screen/picture_placement.h"

namespace kobu::fuzz {

struct TargetFrames {
  std::unique_ptr<gfx::Frame> indexed = gfx::frame_create(37, 23, 8, 0, false);
  std::unique_ptr<gfx::Frame> true_colour = gfx::frame_create(61, 47, 32, 2, false);
};

struct Landing {
  std::int32_t x, y;
  screen::AlphaModes alpha;
};

inline constexpr std::array<Landing, 4> kLandings = {{
    {0, 0, {0, 0}},
    {-5, 7, {255, 255}},
    {30, -9, {0, 128}},
    {-70, 60, {3, 3}},
}};

}  // namespace kobu::fuzz

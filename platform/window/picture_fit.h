#pragma once
// Where a picture goes inside a larger area, keeping its shape: enlarged by the largest whole
// factor that fits (each pixel a square block) or, for a smooth filter, to the largest
// rectangle of the same aspect; centred, the rest left as bars. The same arithmetic serves a
// full-screen mode around the game screen and a window larger than it; the way back maps a
// point of the area to the picture's pixel under it.
#include <cstdint>

#include "platform/display.h"
#include "platform/window_system.h"

namespace kobu::platform {

struct PictureFit {
  PixelRect place;  // the picture's rectangle in the area
  int factor = 1;   // the whole factor (1 for an aspect fit that is not a whole multiple)
  bool operator==(const PictureFit&) const = default;
};

// The largest whole factor k ≥ 1 with k × picture inside the area, centred (offsets
// halved rounding down, never negative: a picture larger than the area sits at its top left).
PictureFit whole_factor_fit(Size area, Size picture);

// The largest rectangle with the picture's aspect inside the area (sides rounded down),
// centred as above; a picture that is already larger keeps its own size.
PictureFit aspect_fit(Size area, Size picture);

// The picture's pixel under a point of the area: floor((x − left) × width / place width),
// and likewise for y. Points over the bars map outside the picture (negative, or at least
// its size), as points outside a window's client area do.
Point area_to_picture(const PictureFit& fit, Size picture, Point area_point);

// The area's rectangle covering a rectangle of the picture (edges mapped, rounding down).
PixelRect picture_to_area(const PictureFit& fit, Size picture, const PixelRect& rect);

// The part two rectangles share; empty (width or height 0) when none.
PixelRect intersection(const PixelRect& a, const PixelRect& b);

}  // namespace kobu::platform

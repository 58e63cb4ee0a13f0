/*
 * Places each axis on its own by the same rule: centre, then clamp.
 */
#include "platform/sdl/dialog_placement.h"

#include <algorithm>

namespace kobu::platform::sdl {
namespace {

int place(int over, int over_length, int length, int usable, int usable_length) {
  const int centred = over + (over_length - length) / 2;
  // The near edge is applied last so that it wins: a length of 1000 in 800 usable from 0 gives at
  // most -200, which max brings back to 0.
  return std::max(usable, std::min(centred, usable + usable_length - length));
}

}  // namespace

Point dialog_position(const PixelRect& over, Size size, const PixelRect& usable) {
  return {place(over.x, over.width, size.width, usable.x, usable.width),
          place(over.y, over.height, size.height, usable.y, usable.height)};
}

}  // namespace kobu::platform::sdl

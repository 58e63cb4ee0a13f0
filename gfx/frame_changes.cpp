/*
 * Raises the frame's changed flag before telling the listener, so a listener that tests the flag
 * already finds it set.
 */
#include "gfx/frame_changes.h"

#include <algorithm>
#include <limits>

namespace kobu::gfx {
namespace {

// One past 2147483647 becomes 2147483647 instead of wrapping to a negative.
std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void mark_frame_changed(Frame& frame, std::int64_t x, std::int64_t y, FrameChangeListener* listener) {
  frame.changed = 1;
  if (listener) listener->frame_changed(frame, clamp32(x), clamp32(y));
}

}  // namespace kobu::gfx

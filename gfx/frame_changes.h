#pragma once
// How a drawing operation tells the screen which part of a frame it changed.
#include <cstdint>

#include "gfx/frame.h"

namespace kobu::gfx {

// Implemented by the screen composer: widens the pending update region through every
// sprite that shows `frame`. Drawing operations call it on the main thread; a background
// picture load calls it from its loader thread (one loader at a time), so an
// implementation that shares state with the main thread must guard that state.
class FrameChangeListener {
 public:
  virtual ~FrameChangeListener() = default;
  virtual void frame_changed(const Frame& frame, std::int32_t x, std::int32_t y) = 0;
};

// Sets `changed` and tells the listener (when there is one) about frame point (x, y).
// Points are clamped into 32 bits: hostile rectangles may reach beyond them.
void mark_frame_changed(Frame& frame, std::int64_t x, std::int64_t y, FrameChangeListener* listener);

}  // namespace kobu::gfx

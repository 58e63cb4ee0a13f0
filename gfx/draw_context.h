#pragma once
// What the drawing operations need besides their frames: the start-up tables, the lazily
// filled blend table, and the listener that hears about changed rectangles.
#include <cstdint>

#include "gfx/blend_delta_table.h"
#include "gfx/frame_changes.h"
#include "gfx/startup_tables.h"

namespace kobu::gfx {

struct DrawContext {
  const StartupTables& tables;
  BlendDeltaTable& blend_delta;
  FrameChangeListener* listener = nullptr;

  void mark(Frame& frame, std::int64_t x, std::int64_t y) const { mark_frame_changed(frame, x, y, listener); }
};

}  // namespace kobu::gfx

#pragma once
// What the drawing operations need besides their frames: the start-up tables, the lazily
// filled blend table, the listener that hears about changed rectangles, and the row loops
// of the 32-bit copies (this processor's fastest unless told).
#include <cstdint>

#include "gfx/blend_delta_table.h"
#include "gfx/frame_changes.h"
#include "gfx/row_kernels.h"
#include "gfx/startup_tables.h"

namespace kobu::gfx {

struct DrawContext {
  const StartupTables& tables;
  BlendDeltaTable& blend_delta;
  FrameChangeListener* listener = nullptr;
  const RowKernels* kernels = &chosen_row_kernels();

  void mark(Frame& frame, std::int64_t x, std::int64_t y) const { mark_frame_changed(frame, x, y, listener); }
};

}  // namespace kobu::gfx

#pragma once
// Small frames, pixel access by coordinates and a listener that records change marks.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gfx/draw_context.h"
#include "gfx/frame.h"
#include "gfx/pixel_stores.h"

namespace kobu::gfx::testing {

using Point = std::pair<std::int32_t, std::int32_t>;

struct RecordingListener final : FrameChangeListener {
  std::vector<Point> marks;
  void frame_changed(const Frame&, std::int32_t x, std::int32_t y) override { marks.emplace_back(x, y); }
};

// The context of the drawing operations, with its marks recorded.
struct Drawing {
  StartupTables tables;
  BlendDeltaTable blend;
  RecordingListener listener;
  DrawContext ctx{tables, blend, &listener};
  std::vector<Point>& marks() { return listener.marks; }
};

inline std::unique_ptr<Frame> make_frame(std::int32_t w, std::int32_t h, std::int32_t bits, std::int32_t mode = 0) {
  return frame_create(w, h, bits, mode, false);
}

// The stored value of a pixel: the word of a 32-bit frame, the byte of an 8-bit one.
inline std::uint32_t at(const Frame& f, std::int32_t x, std::int32_t y) {
  const std::uint8_t* p = pixel_address(f, x, y);
  return f.bits_per_pixel == 32 ? load32(p) : *p;
}

inline void set(Frame& f, std::int32_t x, std::int32_t y, std::uint32_t v) {
  std::uint8_t* p = pixel_address(f, x, y);
  if (f.bits_per_pixel == 32) store32(p, v);
  else *p = static_cast<std::uint8_t>(v);
}

inline void fill(Frame& f, std::uint32_t v) {
  for (std::int32_t y = 0; y < f.height; ++y)
    for (std::int32_t x = 0; x < f.width; ++x) set(f, x, y, v);
}

// Every stored value, rows from the top.
inline std::vector<std::uint32_t> pixels(const Frame& f) {
  std::vector<std::uint32_t> out;
  for (std::int32_t y = 0; y < f.height; ++y)
    for (std::int32_t x = 0; x < f.width; ++x) out.push_back(at(f, x, y));
  return out;
}

// The whole storage block, slack included, to show that nothing outside the pixels moved.
inline std::vector<std::uint8_t> storage(const Frame& f) {
  return std::vector<std::uint8_t>(f.storage.get(), f.storage.get() + f.storage_size);
}

}  // namespace kobu::gfx::testing

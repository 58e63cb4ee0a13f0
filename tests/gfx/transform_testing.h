#pragma once
// Frames for the geometric copies' tests: pixels that tell where they came from, and a
// check that a copy wrote nothing outside the pixel area.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx::testing {

// The value base + (y << 8) + x, which a 32-bit frame holds at (x, y).
inline std::uint32_t number(std::int32_t x, std::int32_t y, std::uint32_t base = 0x01000000) {
  return base + (std::uint32_t(y) << 8) + std::uint32_t(x);
}

inline std::unique_ptr<Frame> numbered(std::int32_t w, std::int32_t h, std::int32_t mode = 0,
                                       std::uint32_t base = 0x01000000) {
  auto f = make_frame(w, h, 32, mode);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) set(*f, x, y, number(x, y, base));
  return f;
}

// Whether every storage byte outside the pixel area is as in `before`.
inline bool slack_unchanged(const Frame& f, const std::vector<std::uint8_t>& before) {
  const std::vector<std::uint8_t> after = storage(f);
  const auto start = static_cast<std::size_t>(f.pixels - f.storage.get());
  const auto end = start + static_cast<std::size_t>(f.width) * f.height * bytes_per_pixel(f);
  for (std::size_t i = 0; i < after.size(); ++i)
    if ((i < start || i >= end) && after[i] != before[i]) return false;
  return true;
}

}  // namespace kobu::gfx::testing

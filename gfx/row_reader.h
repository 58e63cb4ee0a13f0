#pragma once
// Colour reads along one row of a frame, for copies that read many points of a row: the
// row's address is found once, and each point is checked against the width (0 outside,
// as the colour read gives).
#include <cstdint>

#include "gfx/frame.h"
#include "gfx/pixel_stores.h"

namespace kobu::gfx {

class RowReader {
 public:
  RowReader(const Frame& frame, std::int64_t y)
      : frame_(frame),
        line_(pixel_address(frame, 0, y)),
        width_(line_ ? frame.width : 0),
        step_(bytes_per_pixel(frame)) {}

  std::uint32_t operator()(std::int64_t x) const {
    return x >= 0 && x < width_ ? colour_at(frame_, line_ + x * step_) : 0;
  }

 private:
  const Frame& frame_;
  const std::uint8_t* line_;
  std::int64_t width_, step_;
};

}  // namespace kobu::gfx

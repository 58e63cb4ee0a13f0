#pragma once
// The geometry the scaled copies share: turning negative sizes into mirrored reads, the
// destination offsets that lie inside the destination, and the walk through the source
// columns by quotient and remainder.
#include <algorithm>
#include <cstdint>

#include "gfx/transform_arithmetic.h"

namespace kobu::gfx {

// A source rectangle (sx, sy, sw, sh) scaled onto (dx, dy, dw, dh), in 64 bits.
struct ScaledRects {
  std::int64_t sx, sy, sw, sh, dx, dy, dw, dh;
};

// A negative destination size moves the destination to its other edge and reads the
// source backwards from its other edge: afterwards dw, dh ≥ 0, and sw or sh is negative
// for a mirrored copy.
inline ScaledRects mirror_negative_sizes(ScaledRects r) {
  if (r.dw < 0) {
    r.dx += r.dw;
    r.sx += r.sw;
    r.sw = -r.sw;
    r.dw = -r.dw;
  }
  if (r.dh < 0) {
    r.dy += r.dh;
    r.sy += r.sh;
    r.sh = -r.sh;
    r.dh = -r.dh;
  }
  return r;
}

// Offsets first .. end − 1 of a destination run.
struct OffsetRange {
  std::int64_t first, end;
  bool empty() const { return first >= end; }
};

// The offsets j of 0 .. n − 1 whose point d + j lies inside 0 .. limit − 1.
inline OffsetRange visible_offsets(std::int64_t d, std::int64_t n, std::int64_t limit) {
  return {std::max<std::int64_t>(0, -d), std::min(n, limit - d)};
}

// The source column sx + j × sw / dw of destination offset j (dw > 0), carried from one
// offset to the next as a quotient and remainder. The first offset takes the quotient
// truncated toward zero (remainder of the dividend's sign); each step then renormalises
// the remainder into 0 .. dw − 1, so later offsets take the floor.
class ColumnStepper {
 public:
  ColumnStepper(std::int64_t sx, std::int64_t sw, std::int64_t dw, std::int64_t j)
      : column_(sx + tdiv(j * sw, dw)),
        remainder_(j * sw % dw),
        dw_(dw),
        step_(floor_div(sw, dw)),
        step_remainder_(floor_mod(sw, dw)) {}

  std::int64_t column() const { return column_; }
  void next() {
    column_ += step_;
    remainder_ += step_remainder_;
    if (remainder_ >= dw_) {
      ++column_;
      remainder_ -= dw_;
    } else if (remainder_ < 0) {
      --column_;
      remainder_ += dw_;
    }
  }

 private:
  std::int64_t column_, remainder_, dw_, step_, step_remainder_;
};

}  // namespace kobu::gfx

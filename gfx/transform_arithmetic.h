#pragma once
// The integer rules of the geometric copies: truncating and flooring divisions, and the
// conversions of script reals to integers. The copies work in 64 bits (128 where products
// of two 64-bit values are needed), which gives the 32-bit results wherever those do not
// overflow.
#include <cmath>
#include <cstdint>
#include <limits>

namespace kobu::gfx {

using Wide = __int128;

// Division truncating toward zero. The one quotient that does not fit (the most negative
// value by −1) wraps, as the 32-bit arithmetic it stands for would.
inline std::int64_t tdiv(std::int64_t a, std::int64_t b) {
  if (b == -1) return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
  return a / b;
}
inline Wide tdiv(Wide a, Wide b) { return b == -1 ? -a : a / b; }

// Division rounding toward minus infinity, and its remainder (never negative for b > 0).
inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  if (b == -1) return tdiv(a, b);
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}
inline std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

// ⌊x / d⌋ for 0 ≤ x < 2^63 by a divisor 1 ≤ d < 2^63 fixed for many divisions: a 128-bit
// multiplication by ⌊(2^64 − 1) / d⌋ gives the quotient or one less, and the remainder tells
// which. A division instruction of 64 bits costs several times as much.
class ExactDivider {
 public:
  explicit ExactDivider(std::uint64_t d) : d_(d), m_(~std::uint64_t{0} / d) {}
  std::uint64_t operator()(std::uint64_t x) const {
    std::uint64_t q = static_cast<std::uint64_t>((static_cast<unsigned __int128>(x) * m_) >> 64);
    if (x - q * d_ >= d_) ++q;
    return q;
  }

 private:
  std::uint64_t d_, m_;
};

// A real converted to a 32-bit integer by truncation. Reals beyond the 32-bit range give
// its nearest end and NaN gives 0: a script can pass any real, and the copies treat such
// points as lying far outside every frame (or at 0) instead of converting out of range.
inline std::int32_t trunc_int(double v) {
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(v)) return 0;
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  return static_cast<std::int32_t>(v);
}
inline std::int32_t floor_int(double v) { return trunc_int(std::floor(v)); }
inline std::int32_t ceil_int(double v) { return trunc_int(std::ceil(v)); }

}  // namespace kobu::gfx

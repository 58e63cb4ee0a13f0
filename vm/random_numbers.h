#pragma once
// The pseudo-random numbers of the C library the games were built against: a linear
// congruential generator with 15-bit results, seeded with 1 until a script seeds it, so
// that a seeded script sees the same sequence it always did.
#include <cstdint>

namespace kobu::vm {

class CrtRandom {
 public:
  void seed(std::uint32_t seed) { state_ = seed; }
  // The generator's whole state, for save states.
  std::uint32_t state() const { return state_; }
  // 0 to 32767.
  std::int32_t next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<std::int32_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  std::uint32_t state_ = 1;
};

}  // namespace kobu::vm

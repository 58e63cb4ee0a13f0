#pragma once
#include <cstddef>
#include <cstdint>

namespace kobu::audio {

// Decoded float samples to signed 16-bit. Gain 1 works on the float's bits alone: below
// 2^-15 gives 0, 1.0 and beyond give ±32767, anything else |v| × 32768 truncated.
std::int16_t unity_gain_sample(float v);
// Any other gain g: v × 32767 × g truncated toward zero, limited to −32768 … 32767.
std::int16_t gain_sample(float v, std::int32_t gain);

// The two parts of a locked region as one run of bytes.
class SectionWriter {
 public:
  SectionWriter(std::uint8_t* part1, std::uint32_t bytes1, std::uint8_t* part2, std::uint32_t bytes2)
      : part1_(part1), bytes1_(bytes1), part2_(part2), bytes2_(part2 != nullptr ? bytes2 : 0) {}
  std::uint32_t size() const { return bytes1_ + bytes2_; }
  std::uint8_t& operator[](std::uint32_t i) { return i < bytes1_ ? part1_[i] : part2_[i - bytes1_]; }
  void copy_in(std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t count);
  // The bytes from `offset` to the end of the part holding it.
  std::uint8_t* run_at(std::uint32_t offset) {
    if (offset < bytes1_) return part1_ + offset;
    return offset < size() ? part2_ + (offset - bytes1_) : nullptr;
  }
  std::uint32_t run_bytes(std::uint32_t offset) const {
    return offset < bytes1_ ? bytes1_ - offset : (offset < size() ? size() - offset : 0);
  }
  // Fills from `offset` to the end with `silence` (platform::silence_byte of the buffer's
  // format: 0x80 for 8-bit samples, 0 for 16-bit ones).
  void silence_from(std::uint32_t offset, std::uint8_t silence);

 private:
  std::uint8_t* part1_;
  std::uint32_t bytes1_;
  std::uint8_t* part2_;
  std::uint32_t bytes2_;
};

// Writes `frames` frames, left then right, little-endian, at byte `offset` of `out`. The
// samples of each side are read every `stride` floats.
void convert_frames(const float* left, const float* right, std::size_t stride, std::size_t frames,
                    std::int32_t gain, SectionWriter& out, std::uint32_t offset);

}  // namespace kobu::audio

/*
 * Checks how float samples become 16-bit ones, first value by value and then as whole frames. Two
 * rules are pinned with tables: one for unity gain and one for other gains, which differ in scale
 * and in their negative limit. The unity rule then serves as the reference for convert_frames over
 * a wide spread of bit patterns. The last test fixes the byte layout when the output is split into
 * two parts, and how silence is filled in across them.
 */
#include "audio/sample_conversion.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace kobu::audio {
namespace {

TEST(SampleConversion, UnityGainTakesTheFloatsBits) {
  struct Case {
    float v;
    std::int16_t expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The scale is 32768 and the fraction is cut off: 0.1 is 3276.8 and gives 3276, and 2^-16 is
  // half a step and gives 0. The limits are symmetric here, so -1.0 gives -32767 and not -32768.
  const Case kCases[] = {
      {0.0f, 0},          {-0.0f, 0},          {std::ldexp(1.0f, -16), 0}, {std::ldexp(1.0f, -15), 1},
      {-std::ldexp(1.0f, -15), -1},            {0.5f, 16384},              {-0.5f, -16384},
      {0.75f, 24576},     {0.99999f, 32767},   {1.0f, 32767},              {-1.0f, -32767},
      {1.5f, 32767},      {-7.0f, -32767},     {inf, 32767},               {-inf, -32767},
      {0.1f, 3276},       {-0.1f, -3276},      {1e-5f, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(unity_gain_sample(c.v), c.expected) << c.v;
}

TEST(SampleConversion, OtherGainsScaleTruncateAndLimit) {
  struct Case {
    float v;
    std::int32_t gain;
    std::int16_t expected;
  };
  // These values fit a scale of 32767, cut toward zero after the gain: 0.5 at -1 is -16383.5 and
  // gives -16383, and 0.1 at 3 gives 9830, where cutting first would give 3276 * 3 = 9828. The
  // negative limit is -32768, and NaN becomes 0.
  const Case kCases[] = {
      {0.75f, 2, 32767}, {-0.75f, 2, -32768}, {0.1f, 3, 9830}, {-0.1f, 3, -9830},
      {0.5f, 0, 0},      {0.5f, -1, -16383},  {1.0f, 4, 32767}, {-1.0f, 4, -32768},
      {std::nanf(""), 2, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(gain_sample(c.v, c.gain), c.expected) << c.v << " x" << c.gain;
}

TEST(SampleConversion, FramesGiveTheBitRulesResultForEveryExponent) {
  // 2^24 patterns spread over all 2^32: every exponent, both signs, NaNs and infinities.
  constexpr std::size_t kPatterns = std::size_t{1} << 24;
  std::vector<float> values(kPatterns);
  // The index fills the upper 24 bits and the product varies the low byte: i = 1 gives 256 + 177 =
  // 433. The sum stays below 2^32, so no pattern is cut.
  for (std::size_t i = 0; i < kPatterns; ++i)
    values[i] = std::bit_cast<float>(static_cast<std::uint32_t>(i * 256 + (i * 2654435761u) % 256));
  for (const float v : {0.5f, 1.0f, -1.0f, 0.75f, std::ldexp(1.0f, -15), std::nextafter(1.0f, 0.0f)}) values.push_back(v);
  std::vector<std::uint8_t> bytes(values.size() * 4);
  SectionWriter out(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, 0);
  convert_frames(values.data(), values.data(), 1, values.size(), 1, out, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // A frame is four bytes, left sample first; both sides come from the same values, and the left
    // one is read back.
    const auto got = static_cast<std::int16_t>(bytes[4 * i] | (bytes[4 * i + 1] << 8));
    ASSERT_EQ(got, unity_gain_sample(values[i])) << std::bit_cast<std::uint32_t>(values[i]);
  }
}

TEST(SampleConversion, FramesAreLeftThenRightLittleEndianAcrossBothParts) {
  std::vector<std::uint8_t> first(6, 0xAA), second(6, 0xAA);
  // Six bytes hold a frame and a half, so the second frame is split: its left sample ends the
  // first part and its right one begins the second.
  SectionWriter out(first.data(), 6, second.data(), 6);
  const float left[] = {0.5f, -0.5f, 1.0f};
  const float right[] = {0.25f, 0.0f, -1.0f};
  convert_frames(left, right, 1, 3, 1, out, 0);
  const std::vector<std::uint8_t> a = {0x00, 0x40, 0x00, 0x20, 0x00, 0xC0};
  const std::vector<std::uint8_t> b = {0x00, 0x00, 0xFF, 0x7F, 0x01, 0x80};
  EXPECT_EQ(first, a);
  EXPECT_EQ(second, b);
  // The offset counts bytes over both parts together: 5 is the last byte of the first part, and
  // all of the second follows.
  out.silence_from(5, 0);
  EXPECT_EQ(first[4], 0x00);
  EXPECT_EQ(first[5], 0x00);
  EXPECT_EQ(second, std::vector<std::uint8_t>(6, 0));
  out.silence_from(3, 0x80);
  EXPECT_EQ(first, std::vector<std::uint8_t>({0x00, 0x40, 0x00, 0x80, 0x80, 0x80}));
  EXPECT_EQ(second, std::vector<std::uint8_t>(6, 0x80));
}

}  // namespace
}  // namespace kobu::audio

#include "screen/bit_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

using testing::Bits;

TEST(ReadGamma, ValuesFromTheirBits) {
  const GammaTables tables;
  struct Case {
    const char* bits;
    std::uint32_t value;
  };
  const Case kCases[] = {
      {"00", 2},     {"01", 3},       {"1000", 4},    {"1011", 7},
      {"110000", 8}, {"110111", 15},  {"11100000", 16},
      // Nine ones span two bytes: n = 10, so 2^10 + the ten value bits.
      {"111111111 0 1010101010", 1024 + 0x2AA},
      // The largest value the format uses: 22 ones, n = 23.
      {"1111111111111111111111 0 11111111111111111111111", (1u << 24) - 1},
  };
  for (const Case& c : kCases) {
    // A few bits in front, so the code starts inside a byte, then a marker after it.
    for (int lead = 0; lead < 8; ++lead) {
      Bits b;
      b.bits(0, lead).raw(c.bits).bits(0x5, 3);
      BitReader in(tables, b.bytes().data(), b.bytes().data() + b.bytes().size());
      EXPECT_EQ(in.read_bits(lead), 0u);
      EXPECT_EQ(in.read_gamma(), c.value) << c.bits << " after " << lead;
      EXPECT_EQ(in.read_bits(3), 0x5u) << c.bits << " after " << lead;
      EXPECT_FALSE(in.failed());
    }
  }
}

TEST(ReadGamma, TooLongAPrefixFails) {
  const GammaTables tables;
  Bits b;
  b.raw("11111111111111111111111 0").bits(0, 24);  // 23 ones
  BitReader in(tables, b.bytes().data(), b.bytes().data() + b.bytes().size());
  EXPECT_EQ(in.read_gamma(), 0u);
  EXPECT_TRUE(in.failed());

  const std::vector<std::uint8_t> ones(100, 0xFF);
  BitReader all_ones(tables, ones.data(), ones.data() + ones.size());
  EXPECT_EQ(all_ones.read_gamma(), 0u);
  EXPECT_TRUE(all_ones.failed());
}

TEST(ReadBits, TwentyFourBitsFromTheMiddleOfAByteSpanFourBytes) {
  const GammaTables tables;
  Bits b;
  b.raw("101").bits(0xABCDEF, 24).raw("11111");
  ASSERT_EQ(b.bytes().size(), 4u);
  BitReader in(tables, b.bytes().data(), b.bytes().data() + 4);
  EXPECT_EQ(in.read_bit(), 1u);
  EXPECT_EQ(in.read_bit(), 0u);
  EXPECT_EQ(in.read_bit(), 1u);
  EXPECT_EQ(in.read_bits(24), 0xABCDEFu);
  EXPECT_EQ(in.read_bits(5), 0x1Fu);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.read_bits(0), 0u);
  EXPECT_FALSE(in.failed());
  in.read_bit();
  EXPECT_TRUE(in.failed());
}

TEST(BitReader, NeverReadsPastTheEnd) {
  const GammaTables tables;
  const std::vector<std::uint8_t> one = {0xC0};  // "11" then zeros: gamma needs more bits than there are
  BitReader in(tables, one.data(), one.data() + 1);
  EXPECT_EQ(in.read_bits(2), 3u);
  EXPECT_EQ(in.read_bits(6), 0u);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.read_bits(24), 0u);
  EXPECT_TRUE(in.failed());

  BitReader empty(tables, one.data(), one.data());
  EXPECT_EQ(empty.read_gamma(), 0u);
  EXPECT_TRUE(empty.failed());
}

TEST(GammaTables, StateBytesHoldUnreadBitsThenTheStopBit) {
  const GammaTables t;
  EXPECT_EQ(t.unread_bits[kUsedUp], 0);
  EXPECT_EQ(t.unread_bits[0x40], 1);  // "0" then the stop bit
  EXPECT_EQ(t.unread_bits[0x01], 7);
  // "110" + stop: two ones, then the state after the zero holds nothing: used up.
  EXPECT_EQ(t.state_ones[0xD0], 2);
  EXPECT_EQ(t.state_after[0xD0], kUsedUp);
  // "11" + stop: the ones reach the stop bit.
  EXPECT_EQ(t.state_ones[0xE0], 2);
  EXPECT_EQ(t.state_after[0xE0], 0);
  EXPECT_EQ(t.fresh_ones[0xFF], 8);
  EXPECT_EQ(t.fresh_after[0xFF], 0);
  EXPECT_EQ(t.fresh_ones[0xBF], 1);
  EXPECT_EQ(t.fresh_after[0xBF], 0xFE);  // six ones left, then the stop bit
}

}  // namespace
}  // namespace kobu::screen

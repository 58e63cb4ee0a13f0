/*
 * Checks the bit-level writer against the decoder's own reader. Values go into a BitWriter, take()
 * hands over the bytes, and a screen::BitReader with GammaTables reads them back. The size
 * functions are held to the writer's bit count as well, so a cost computed without writing equals
 * what is really written.
 */
#include "tools/img/stream_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "screen/bit_reader.h"
#include "screen/picture_stream.h"

namespace kobu::tools {
namespace {

TEST(ImgBitWriter, GammaValuesReadBackWithTheirSizes) {
  // The values sit on both sides of powers of two, where the size steps up: 7 takes 4 bits and 8
  // takes 6.
  const std::uint32_t kValues[] = {2, 3, 4, 7, 8, 15, 16, 255, 256, 1023, 1024, 65535, (1u << 24) - 1};
  BitWriter out;
  std::size_t expected_bits = 0;
  for (std::uint32_t v : kValues) {
    out.gamma(v);
    expected_bits += gamma_bits(v);
  }
  EXPECT_EQ(out.bit_count(), expected_bits);
  const std::vector<std::uint8_t> bytes = out.take();
  const screen::GammaTables tables;
  screen::BitReader in(tables, bytes.data(), bytes.data() + bytes.size());
  for (std::uint32_t v : kValues) EXPECT_EQ(in.read_gamma(), v);
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(gamma_bits(2), 2u);
  EXPECT_EQ(gamma_bits(7), 4u);
  EXPECT_EQ(gamma_bits(8), 6u);
}

TEST(ImgBestDeltas, TheDecodersSumGivesTheTargetAtTheLeastCost) {
  struct Case {
    std::uint32_t predicted, target, bits;
  };
  const Case kCases[] = {
      {0x00102030, 0x00102030, 6},  // three zeros, 2 bits each
      // Blue 255 is −1 with green +1 (2 and 4 bits) rather than 255 (18 bits).
      {0x00000000, 0x000000FF, 2 + 4 + 2},
      // −0xFFFFFF as blue +1 and red −256: the sum must clear the top byte too.
      {0x00FFFFFF, 0x00000000, 4 + 2 + 18},
      {0xFF000000, 0x00000000, 2 + 2 + 18},
  };
  for (const Case& c : kCases) {
    std::int32_t d[3];
    const std::uint32_t bits = best_deltas(c.predicted, c.target, d);
    // The sum is unsigned and wraps, so a negative delta borrows from the bytes above it. For 0 to
    // 0xFF the deltas 0, +1, -1 give 256 - 1 = 255.
    const std::uint32_t sum = c.predicted + static_cast<std::uint32_t>(d[0]) * 65536u +
                              static_cast<std::uint32_t>(d[1]) * 256u + static_cast<std::uint32_t>(d[2]);
    EXPECT_EQ(sum, c.target) << std::hex << c.predicted << " -> " << c.target;
    EXPECT_EQ(bits, c.bits) << std::hex << c.predicted << " -> " << c.target;
  }
  std::mt19937 random(11);
  for (int n = 0; n < 20000; ++n) {
    // The prediction has a random top byte and the target a zero one, so the deltas must also
    // cancel whatever lies above the colours.
    const std::uint32_t p = random(), t = random() & 0x00FFFFFF;
    std::int32_t d[3];
    const std::uint32_t bits = best_deltas(p, t, d);
    BitWriter out;
    out.deltas(d);
    ASSERT_EQ(out.bit_count(), bits);
    const std::vector<std::uint8_t> bytes = out.take();
    const screen::GammaTables tables;
    screen::BitReader in(tables, bytes.data(), bytes.data() + bytes.size());
    ASSERT_EQ(screen::apply_delta(in, p), t) << std::hex << p << " -> " << t;
  }
}

TEST(ImgPosition, EveryEarlierIndexReadsBack) {
  const screen::GammaTables tables;
  for (const std::int64_t width : {1, 2, 7, 640}) {
    // Index 0 has no earlier pixel to name, so the loop starts at 1. It runs past the third row,
    // so sources lie in the same row as well as one, two and more rows up.
    for (std::int64_t i = 1; i < 3 * width + 5; ++i) {
      for (std::int64_t s = 0; s < i; ++s) {
        BitWriter out;
        out.position(i, s, width);
        ASSERT_EQ(out.bit_count(), position_bits(i, s, width));
        const std::vector<std::uint8_t> bytes = out.take();
        screen::BitReader in(tables, bytes.data(), bytes.data() + bytes.size());
        ASSERT_EQ(screen::read_position(in, i, width), s) << width << " " << i << " " << s;
      }
    }
  }
}

}  // namespace
}  // namespace kobu::tools

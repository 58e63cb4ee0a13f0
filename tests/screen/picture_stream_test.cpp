#include "screen/picture_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/screen/stream_builder.h"

namespace kobu::screen {
namespace {

using testing::Bits;

// Three gamma codes read one after another, as the colour difference is defined.
std::uint32_t deltas_one_by_one(BitReader& in, std::uint32_t p) {
  const auto dr = static_cast<std::uint32_t>(zigzag(in.read_gamma()));
  const auto dg = static_cast<std::uint32_t>(zigzag(in.read_gamma()));
  const auto db = static_cast<std::uint32_t>(zigzag(in.read_gamma()));
  return p + dr * 65536u + dg * 256u + db;
}

// Every pattern of the bits a colour difference is looked up by, after a few bits that
// move it within the bytes, followed by random bits, or cut short by the end of the stream
// (the bits after it read as zeros): the difference, the failure and the bits read after
// it are those of three codes read one by one.
TEST(ApplyDelta, EveryPatternReadsAsThreeCodes) {
  const GammaTables tables;
  std::mt19937 rng(5);
  constexpr std::uint32_t kBits = GammaTables::kDeltaPeekBits;
  for (std::uint32_t pattern = 0; pattern < (1u << kBits); ++pattern) {
    for (const bool ends : {false, true}) {
      const int lead = static_cast<int>(rng() % 8);
      Bits b;
      const int cut = ends ? static_cast<int>(rng() % kBits) : 0;
      b.bits(0, lead).bits(pattern >> cut, static_cast<int>(kBits) - cut);
      if (!ends) b.bits(rng() & 0xFFFFFF, 24).bits(rng() & 0xFFFFFF, 24).bits(rng() & 0xFFFFFF, 24);
      const std::vector<std::uint8_t> bytes = b.bytes();
      BitReader table(tables, bytes.data(), bytes.data() + bytes.size());
      BitReader plain(tables, bytes.data(), bytes.data() + bytes.size());
      table.read_bits(static_cast<std::uint32_t>(lead));
      plain.read_bits(static_cast<std::uint32_t>(lead));
      const std::uint32_t p = static_cast<std::uint32_t>(rng());
      const std::uint32_t want = deltas_one_by_one(plain, p);
      const std::uint32_t got = apply_delta(table, p);
      ASSERT_EQ(table.failed(), plain.failed()) << pattern << " ends " << ends;
      if (plain.failed()) continue;
      ASSERT_EQ(got, want) << pattern << " ends " << ends;
      ASSERT_EQ(table.read_bits(20), plain.read_bits(20)) << pattern << " ends " << ends;
      ASSERT_EQ(table.failed(), plain.failed()) << pattern << " ends " << ends;
    }
  }
}

// A few entries of the table by hand: "00 00 00" is no change in 6 bits; "01 1000 1011"
// is −1 red, +1 green and −3 blue in 10; a third code that does not end within the bits
// leaves the entry empty.
TEST(GammaTables, DeltaEntries) {
  const GammaTables t;
  constexpr std::uint32_t kBits = GammaTables::kDeltaPeekBits;
  const auto at = [&](std::uint32_t bits, std::uint32_t n) { return bits << (kBits - n); };
  EXPECT_EQ(t.delta_bits[at(0b000000, 6)], 6);
  EXPECT_EQ(t.delta_sums[at(0b000000, 6)], 0u);
  EXPECT_EQ(t.delta_bits[at(0b0110001011, 10)], 10);
  EXPECT_EQ(t.delta_sums[at(0b0110001011, 10)], static_cast<std::uint32_t>(-65536 + 256 - 3));
  EXPECT_EQ(t.delta_bits[at(0b0000111111, 10)], 0);
}

}  // namespace
}  // namespace kobu::screen

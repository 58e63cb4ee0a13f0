#include "gfx/startup_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace kobu::gfx {
namespace {

TEST(SqrtTable, IntegerSquareRootOf64TimesTheIndex) {
  const StartupTables t;
  struct Case {
    int i, root;
  };
  const Case kCases[] = {{0, 0}, {1, 8}, {2, 11}, {3, 13}, {4, 16}, {100, 80}, {1023, 255}};
  for (const Case& c : kCases) EXPECT_EQ(t.sqrt_table[c.i], c.root) << c.i;
  // r is the root rounded down when r² ≤ 64 × i < (r + 1)². For i = 3 that is 169 ≤ 192 < 196, so
  // 13.
  for (int i = 0; i < 1024; ++i) {
    const int r = t.sqrt_table[i];
    ASSERT_LE(r * r, 64 * i) << i;
    ASSERT_GT((r + 1) * (r + 1), 64 * i) << i;
  }
}

// The reducing copies' row loops take single-precision roots where the walk takes this
// one: both are the integer root of every value the table's range holds.
TEST(SqrtTable, TableRootIsTheIntegerRootOfEveryValueUpTo65535) {
  const StartupTables t;
  for (std::int64_t v = 0; v <= 65535; ++v) {
    const std::int64_t r = table_isqrt(t, v);
    ASSERT_LE(r * r, v) << v;
    ASSERT_GT((r + 1) * (r + 1), v) << v;
  }
}

TEST(CrtRandom, TheCLibrarySequenceForSeedThree) {
  CrtRandom random(3);
  EXPECT_EQ(random.next(), 48);
  EXPECT_EQ(random.next(), 7196);
  EXPECT_EQ(random.next(), 9294);
}

TEST(DissolveOrder, APermutationThatStartsAsTheGamesExpect) {
  const StartupTables t;
  const std::array<std::int32_t, 8> first = {255, 21, 78, 87, 119, 124, 198, 207};
  EXPECT_TRUE(std::equal(first.begin(), first.end(), t.dissolve_order.begin()));
  // Sorting a copy must give 0 to 255 in turn, which proves that no value is missing or doubled.
  // The first eight entries pin the order itself.
  std::array<std::int32_t, 256> sorted = t.dissolve_order;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 256; ++i) ASSERT_EQ(sorted[i], i);
}

}  // namespace
}  // namespace kobu::gfx

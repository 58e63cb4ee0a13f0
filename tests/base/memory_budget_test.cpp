/*
 * Exercises the byte accounting of a budget: a charge is granted while the sum in use stays within
 * the limit, and its bytes come back when the last owner lets go. The tests move from one thread
 * and one budget, through a lowered limit, a null budget and a logged refusal, to eight threads
 * competing for the same bytes. The closing tables check the functions that pick a default limit
 * and spell byte counts.
 */
#include "base/memory_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/base_services.h"
#include "tests/support/temp_dir.h"

namespace kobu::base {
namespace {

using platform::sjis;

TEST(MemoryBudget, ChargesUpToTheLimitAndGivesBackWhatGoes) {
  MemoryBudget budget(1000);
  std::optional<MemoryCharge> a = budget.charge(600, "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->bytes(), 600);
  std::optional<MemoryCharge> b = budget.charge(400, "b");
  ASSERT_TRUE(b);
  EXPECT_EQ(budget.in_use(), 1000);
  // 600 + 400 fills the budget exactly, so the limit itself can be reached and one byte more is
  // refused.
  EXPECT_FALSE(budget.charge(1, "c"));
  EXPECT_TRUE(budget.charge(0, "nothing"));  // zero bytes always fit
  EXPECT_FALSE(budget.charge(-1, "negative"));
  a.reset();
  EXPECT_EQ(budget.in_use(), 400);
  // Moving a charge moves the bytes with it; only its last owner gives them back.
  MemoryCharge moved = std::move(*b);
  // Destroys the moved-from charge. If it still counted its 400 bytes, they would be given back
  // while moved holds them.
  b.reset();
  EXPECT_EQ(budget.in_use(), 400);
  moved.reduce_to(150);
  EXPECT_EQ(moved.bytes(), 150);
  EXPECT_EQ(budget.in_use(), 150);
  moved.reduce_to(500);  // never grows
  EXPECT_EQ(budget.in_use(), 150);
  moved.release();
  EXPECT_EQ(budget.in_use(), 0);
  EXPECT_EQ(moved.bytes(), 0);
}

TEST(MemoryBudget, ALowerLimitKeepsWhatIsHeldAndRefusesMore) {
  MemoryBudget budget(100);
  std::optional<MemoryCharge> held = budget.charge(80, "a");
  // Lowering the limit revokes nothing: 80 bytes stay in use over a limit of 50, and new charges
  // fail until they go.
  budget.set_limit(50);
  EXPECT_EQ(budget.in_use(), 80);
  EXPECT_FALSE(budget.charge(1, "b"));
  held.reset();
  EXPECT_TRUE(budget.charge(50, "c"));
}

TEST(MemoryBudget, NoBudgetMeansUnbounded) {
  // The charge succeeds but counts 0 bytes, as there is no budget to give them back to.
  std::optional<MemoryCharge> c = charge_to(nullptr, std::int64_t{1} << 50, "huge");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->bytes(), 0);
}

TEST(MemoryBudget, ARefusalIsTracedInTheErrorLogWithTheBudgetsFigures) {
  kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform([&] {
    platform::PlatformOptions o;
    o.config_dir = dir / "config";
    return o;
  }());
  kobu::testing::BaseServices services{platform};
  // Creates the save folder; without it the log is not written.
  dir.write("game/save/.keep", "");
  services.settings.data_folder = platform.files().engine_path(dir / "game").value();
  MemoryBudget budget(4 * kMiB, &services.diagnostics);
  std::optional<MemoryCharge> held = budget.charge(3 * kMiB, "held");
  // 3 of 4 MiB are held, leaving 1048576 bytes, fewer than the 1228832 asked for.
  EXPECT_FALSE(budget.charge(1228832, sjis("フレーム（640×480、32ビット）")));
  const std::string log = kobu::testing::read_file(dir / "game/save/kobu_error.log");
  EXPECT_NE(log.find(sjis("\r\nメモリの上限\r\nフレーム（640×480、32ビット）に1228832バイトが要りますが、メモリの上限4MiBのうち"
                          "3MiBが使われています（上限は --memory-limit で変えられます）\r\n\r\n")),
            std::string::npos)
      << log;
  // What fits is not logged.
  EXPECT_TRUE(budget.charge(kMiB, "fits"));
  EXPECT_EQ(kobu::testing::read_file(dir / "game/save/kobu_error.log"), log);
}

TEST(MemoryBudget, ChargesFromManyThreadsNeverPassTheLimit) {
  MemoryBudget budget(1000);
  std::vector<std::thread> threads;
  std::vector<int> taken(8, 0);
  std::atomic<int> tried{0};
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Must outlive the wait below: a thread that finished early would free its bytes for others
      // to take again, and the total could pass 1000.
      std::vector<MemoryCharge> kept;
      for (int i = 0; i < 1000; ++i)
        if (std::optional<MemoryCharge> c = budget.charge(1, "unit")) kept.push_back(std::move(*c));
      taken[t] = static_cast<int>(kept.size());
      // Held until every thread has tried.
      tried.fetch_add(1);
      while (tried.load() < 8) std::this_thread::yield();
    });
  for (std::thread& t : threads) t.join();
  int total = 0;
  for (int n : taken) total += n;
  // 8000 tries compete for 1000 bytes, so the limit is reached exactly whatever the interleaving.
  EXPECT_EQ(total, 1000);
  EXPECT_EQ(budget.in_use(), 0);
}

TEST(DefaultMemoryLimit, AQuarterOfTheMachineAtMostOneGiB) {
  struct Case {
    std::int64_t physical, limit;
  };
  const Case kCases[] = {
      {0, kGiB},                  // unknown
      {24 * kGiB, kGiB},          // a large machine
      {4 * kGiB, kGiB},           // exactly a quarter
      {2 * kGiB, 512 * kMiB},     // a small one
      {512 * kMiB, 128 * kMiB},
  };
  for (const Case& c : kCases) EXPECT_EQ(default_memory_limit(c.physical), c.limit) << c.physical;
}

TEST(DescribeBytes, WholeUnitsWhereTheyDivide) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // The largest unit that divides evenly wins: 1.5 GiB becomes 1536MiB, while 1536 bytes is no
  // whole KiB.
  const Case kCases[] = {
      {kGiB, "1GiB"}, {3 * kGiB / 2, "1536MiB"}, {4 * kMiB, "4MiB"}, {1536, "1536バイト"}, {2048, "2KiB"},
      {0, "0バイト"},  {1228832, "1228832バイト"},
  };
  for (const Case& c : kCases) EXPECT_EQ(describe_bytes(c.bytes), sjis(c.text)) << c.bytes;
}

}  // namespace
}  // namespace kobu::base

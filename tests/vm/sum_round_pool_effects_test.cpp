// The sum loop's statements written as their final effect on the value pool leave the
// pool exactly as the plain sequence of takes and releases does: the same free chain,
// use flags, values (types and payloads) and strings in every entry, after any series of
// statements from any pool state, and an exhausted pool fails at the same take.
#include "bench/sum_round_pool_effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/vm/vm_fixture.h"

namespace kobu::vm {
namespace {

// Every observable part of a pool, one line per entry, after the free list.
std::vector<std::string> pool_state(ValuePool& pool) {
  std::vector<std::string> lines;
  std::string chain = "free list:";
  for (const std::int32_t k : pool.free_list()) chain += " " + std::to_string(k);
  lines.push_back(chain);
  lines.push_back("touched: " + std::to_string(pool.touched_count()));
  const ValuePool::Arrays p = pool.arrays();
  for (std::int32_t k = 0; k < p.size; ++k) {
    const ValuePool::Entry& e = p.entries[k];
    const ScriptString& s = p.strings[k];
    lines.push_back(std::to_string(k) + ": use " + std::to_string(e.in_use) + " type " +
                    std::to_string(static_cast<int>(e.value.type)) + " payload " + std::to_string(e.value.payload) +
                    " reached " + std::to_string(e.string_reached) + " length " + std::to_string(s.length) +
                    " bytes " + (s.data ? std::string(s.data.get(), static_cast<std::size_t>(s.length)) : "-"));
  }
  return lines;
}

void give_string(ValuePool& pool, ValueHandle h, const std::string& text) {
  ScriptString& s = pool.string(h);
  s.length = static_cast<std::int32_t>(text.size() + 1);
  s.data = std::make_unique<char[]>(text.size() + 1);
  text.copy(s.data.get(), text.size());
  s.data[text.size()] = 0;
}

// Two pools driven by the same random operations: other values taken and released around
// the loop's variables (which scrambles the chain and leaves strings in entries), and the
// three statements (each alone, the whole round, or several rounds), plain on one pool
// and as final effects on the other.
class TwinPools {
 public:
  TwinPools(std::uint32_t seed, std::int32_t size) : random_(seed), plain_(size), final_(size) {}

  void take_other() {
    const Value v = Value::of(static_cast<ValueType>(pick(1, 5)), pick(-3, 99));
    const ValueHandle a = plain_.allocate(), b = final_.allocate();
    ASSERT_EQ(a, b);
    if (a == kNoValue) return;
    plain_[a] = final_[b] = v;
    if (pick(0, 2) == 0) {
      const std::string text(static_cast<std::size_t>(pick(0, 6)), static_cast<char>('a' + pick(0, 25)));
      give_string(plain_, a, text);
      give_string(final_, b, text);
    }
    others_.push_back(a);
  }
  void release_other() {
    if (others_.empty()) return;
    const auto k = static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(others_.size()) - 1));
    plain_.release(others_[k]);
    final_.release(others_[k]);
    others_.erase(others_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  // The loop's two variables; false when the pool cannot hold them.
  bool take_variables() {
    for (ValueHandle* h : {&plain_vars_.s, &plain_vars_.i}) {
      *h = plain_.allocate();
      if (*h == kNoValue) return false;
    }
    final_vars_.s = final_.allocate();
    final_vars_.i = final_.allocate();
    const Value s = Value::of_integer(pick(-50000, 50000)), i = Value::of_integer(pick(sum_round::kLimit - 20, sum_round::kLimit - 1));
    plain_[plain_vars_.s] = final_[final_vars_.s] = s;
    plain_[plain_vars_.i] = final_[final_vars_.i] = i;
    // A variable's entry whose string was reached: its bytes go when it is given back.
    if (pick(0, 1) == 0) {
      give_string(plain_, plain_vars_.s, "old");
      give_string(final_, final_vars_.s, "old");
    }
    return true;
  }
  // One statement on both pools; false once the pool ran out (both must agree).
  bool statement() {
    switch (pick(0, 4)) {
      case 0: {
        const bool a = sum_round::plain_sum(plain_, plain_vars_), b = sum_round::final_sum(final_, final_vars_);
        EXPECT_EQ(a, b);
        return a;
      }
      case 1: {
        const bool a = sum_round::plain_step(plain_, plain_vars_), b = sum_round::final_step(final_, final_vars_);
        EXPECT_EQ(a, b);
        return a;
      }
      case 2: {
        const int a = sum_round::plain_test(plain_, plain_vars_), b = sum_round::final_test(final_, final_vars_);
        EXPECT_EQ(a, b);
        return a >= 0;
      }
      case 3: {
        const int a = sum_round::plain_round(plain_, plain_vars_), b = sum_round::final_round(final_, final_vars_);
        EXPECT_EQ(a, b);
        return a >= 0;
      }
      default: {
        const int n = pick(1, 6);
        const int a = sum_round::plain_rounds(plain_, plain_vars_, n);
        const int b = sum_round::final_rounds(final_, final_vars_, n);
        EXPECT_EQ(a, b);
        return a >= 0;
      }
    }
  }
  void expect_same(const std::string& when) {
    EXPECT_EQ(plain_vars_.s, final_vars_.s) << when;
    EXPECT_EQ(plain_vars_.i, final_vars_.i) << when;
    EXPECT_EQ(pool_state(plain_), pool_state(final_)) << when;
  }
  std::int32_t pick(std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random_);
  }

 private:
  std::mt19937 random_;
  ValuePool plain_, final_;
  sum_round::Variables plain_vars_, final_vars_;
  std::vector<ValueHandle> others_;
};

TEST(SumRoundPoolEffects, FinalEffectsLeaveThePoolAsThePlainSequenceAfterRandomSeries) {
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 sizes(seed);
    TwinPools twins(seed, std::uniform_int_distribution<std::int32_t>(2, 40)(sizes));
    for (int k = twins.pick(0, 30); k > 0; --k) {
      if (twins.pick(0, 2) == 0) twins.release_other();
      else twins.take_other();
    }
    if (!twins.take_variables()) continue;
    for (int step = 0; step < 200; ++step) {
      const int what = twins.pick(0, 9);
      bool going = true;
      if (what == 0) twins.take_other();
      else if (what == 1) twins.release_other();
      else going = twins.statement();
      twins.expect_same("seed " + std::to_string(seed) + " step " + std::to_string(step));
      if (::testing::Test::HasFailure()) return;
      if (!going) break;
    }
  }
}

// A pool with exactly `free_entries` free beside the two variables: a statement whose
// deepest point needs more fails at the same take both ways.
struct ExhaustionCase {
  int statement;  // 0 sum, 1 step, 2 test, 3 the whole round, 4 three rounds
  std::int32_t free_entries;
  int expected;  // sum and step: 1 done, 0 ran out; test and round: the test's result, -1 ran out
};

class SumRoundExhaustion : public ::testing::TestWithParam<ExhaustionCase> {};

TEST_P(SumRoundExhaustion, BothWaysStopAtTheSameTake) {
  const ExhaustionCase c = GetParam();
  ValuePool plain(2 + c.free_entries), final_pool(2 + c.free_entries);
  sum_round::Variables pv, fv;
  for (auto [pool, vars] : {std::pair{&plain, &pv}, std::pair{&final_pool, &fv}}) {
    vars->s = pool->allocate();
    vars->i = pool->allocate();
    (*pool)[vars->s] = Value::of_integer(40);
    (*pool)[vars->i] = Value::of_integer(sum_round::kLimit);
  }
  int a = 0, b = 0;
  if (c.statement == 0) a = sum_round::plain_sum(plain, pv), b = sum_round::final_sum(final_pool, fv);
  if (c.statement == 1) a = sum_round::plain_step(plain, pv), b = sum_round::final_step(final_pool, fv);
  if (c.statement == 2) a = sum_round::plain_test(plain, pv), b = sum_round::final_test(final_pool, fv);
  if (c.statement == 3) a = sum_round::plain_round(plain, pv), b = sum_round::final_round(final_pool, fv);
  if (c.statement == 4) a = sum_round::plain_rounds(plain, pv, 3), b = sum_round::final_rounds(final_pool, fv, 3);
  EXPECT_EQ(a, c.expected);
  EXPECT_EQ(b, c.expected);
  EXPECT_EQ(pv.s, fv.s);
  EXPECT_EQ(pv.i, fv.i);
  EXPECT_EQ(pool_state(plain), pool_state(final_pool));
}

INSTANTIATE_TEST_SUITE_P(Cases, SumRoundExhaustion,
                         ::testing::Values(ExhaustionCase{0, 0, 0}, ExhaustionCase{0, 4, 0}, ExhaustionCase{0, 5, 1},
                                           ExhaustionCase{1, 0, 0}, ExhaustionCase{1, 1, 0}, ExhaustionCase{1, 2, 1},
                                           ExhaustionCase{2, 0, -1}, ExhaustionCase{2, 3, -1},
                                           ExhaustionCase{2, 4, 1}, ExhaustionCase{3, 0, -1},
                                           ExhaustionCase{3, 4, -1}, ExhaustionCase{3, 5, 1},
                                           ExhaustionCase{4, 4, -1}, ExhaustionCase{4, 5, 1}));

// The plain sequence is the interpreter's own traffic: the loop run by the machine
// (s = 0; i = 9990; then rounds until i >= 10000) leaves its pool exactly as ten plain
// rounds leave a pool in the state the two assignments left (s in 1, i in 2, 0 free
// before 3, 4, ...).
TEST(SumRoundPoolEffects, ThePlainSequenceIsTheInterpretersTraffic) {
  constexpr std::int32_t kS = 0, kI = 1, kSize = 16;
  testing::VmFixture f(kSize);
  testing::Bytecode b;
  const testing::Bytecode::Label loop = b.label();
  b.set(kS, 0).set(kI, 9990);
  b.bind(loop).push_var(kS).push_var(kS).push_var(kI).push_var(kI).op(0x8B).push_int(7).op(0x8D).op(0x89).assign();
  b.push_var(kI).push_int(1).op(0x99);
  b.push_label(loop).push_var(kI).push_int(sum_round::kLimit).op(0x83).byte(0xC1);
  b.call_command(testing::kNop);
  auto ctx = f.task(b);
  EXPECT_EQ(run_task(*ctx), 0);
  ASSERT_EQ(ctx->top, 0);

  ValuePool model(kSize);
  sum_round::Variables vars;
  const ValueHandle first = model.allocate();
  vars.s = model.allocate();
  vars.i = model.allocate();
  model.release(first);
  model[vars.s] = Value::of_integer(0);
  model[vars.i] = Value::of_integer(9990);
  vars.label = 10;  // after s = 0 (4 bytes) and i = 9990 (6 bytes)
  for (int round = 0; round < 10; ++round) ASSERT_EQ(sum_round::plain_round(model, vars), round == 9 ? 1 : 0);

  const auto held = [&](std::int32_t id) { return f.machine.variables().find(ctx->locals.lookup(id))->slots[0]; };
  EXPECT_EQ(held(kS), vars.s);
  EXPECT_EQ(held(kI), vars.i);
  EXPECT_EQ(pool_state(f.machine.pool()), pool_state(model));
}

}  // namespace
}  // namespace kobu::vm

// The value pool as statements use it: which entry each push, pop and result
// takes and gives back, and where an exhausted pool shows its box. A script
// sees these through the entries counted as used (poolctl -2), through the
// moment of the box, and through every later allocation, so the order is kept
// exactly however the interpreter runs a statement.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/vm/vm_fixture.h"

namespace kobu::vm::testing {
namespace {

constexpr std::int32_t kS = 0, kI = 1, kX = 2;

// The free chain from its head, as allocation will hand the entries out.
std::vector<std::int32_t> free_chain(const ValuePool& pool) {
  std::vector<std::int32_t> chain;
  const std::vector<std::int32_t> list = pool.free_list();
  for (std::int32_t k = list[0]; k >= 0 && chain.size() <= list.size(); k = list[static_cast<std::size_t>(k) + 1])
    chain.push_back(k);
  return chain;
}

std::vector<std::int32_t> range(std::int32_t from, std::int32_t to) {
  std::vector<std::int32_t> r;
  for (std::int32_t k = from; k <= to; ++k) r.push_back(k);
  return r;
}

std::vector<std::int32_t> concat(std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The entry held by the task's local scalar `id`.
ValueHandle entry_of(Machine& m, const ScriptContext& ctx, std::int32_t id) {
  const Variable* v = m.variables().find(ctx.locals.lookup(id));
  return v ? v->slots[0] : kNoValue - 1;
}

// A variable of the task, the entry it holds and the value in it.
struct Held {
  std::int32_t id;
  ValueHandle entry;
  Value value;
};

void expect_held(VmFixture& f, const ScriptContext& ctx, std::initializer_list<Held> held) {
  for (const Held& h : held) {
    EXPECT_EQ(entry_of(f.machine, ctx, h.id), h.entry) << h.id;
    const Value* v = f.variable_value(ctx, h.id);
    ASSERT_NE(v, nullptr) << h.id;
    EXPECT_EQ(v->type, h.value.type) << h.id;
    EXPECT_EQ(v->payload, h.value.payload) << h.id;
  }
}

// s = 0; i = 3; s = s + i * i % 7; i += 1; i++; i >= 5 (jump when false, not
// taken).
Bytecode mixed_statements() {
  Bytecode b;
  const Bytecode::Label skip = b.label();
  b.set(kS, 0).set(kI, 3);
  b.push_var(kS).push_var(kS).push_var(kI).push_var(kI).op(0x8B).push_int(7).op(0x8D).op(0x89).assign();
  b.push_var(kI).push_int(1).op(0x99);
  b.push_var(kI).op(0x9B);
  b.push_label(skip).push_var(kI).push_int(5).op(0x83).byte(0xC1);
  b.bind(skip).call_command(kNop);
  return b;
}

TEST(PoolOrder, MixedStatementsLeaveTheChainTheEntriesAndTheCountsOfTheirPushesAndPops) {
  VmFixture f(16);
  auto ctx = f.task(mixed_statements());
  EXPECT_EQ(run_task(*ctx), 0);
  ASSERT_EQ(ctx->top, 0);
  // s = 0 and i = 3 leave s in 1, i in 2, free 0, 3, 4, ...; the sum takes 0,
  // 3, 4, 5 for its references, 6 for i * i, 5 for 7, 4 for the remainder and 5
  // for the sum, which s keeps; i += 1 takes 1 and 0 and keeps 1; i++ takes 0
  // for the reference and 0 again for its result; the comparison takes 1, 2, 4
  // and 3, the jump gives back 3, then 1.
  expect_held(f, *ctx, {{kS, 5, Value::of_integer(2)}, {kI, 0, Value::of_integer(5)}});
  EXPECT_EQ(free_chain(f.machine.pool()), concat({1, 3, 4, 2}, range(6, 15)));
  EXPECT_EQ(f.machine.pool().touched_count(), 7);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(PoolOrder, SubroutineStatementAndCompoundAssignment) {
  VmFixture f(16);
  Bytecode b;
  const Bytecode::Label sub = b.label();
  b.set(kX, 0).set(kI, 0).call_sub(sub);
  b.push_var(kI).push_int(1).op(0x99).call_command(kNop);
  b.bind(sub).push_var(kX).push_var(kX).push_int(1).op(0x89).assign().byte(0xC3);
  auto ctx = f.task(b);
  EXPECT_EQ(run_task(*ctx), 0);
  ASSERT_EQ(ctx->code.position, 20);  // after the command
  expect_held(f, *ctx, {{kX, 5, Value::of_integer(1)}, {kI, 1, Value::of_integer(1)}});
  EXPECT_EQ(free_chain(f.machine.pool()), concat({0, 2, 4, 3}, range(6, 15)));
  EXPECT_EQ(f.machine.pool().touched_count(), 6);
}

// Reals go through the general routines in the middle of statements whose pushes and
// assignments are plain ones: r = 0.5; r = r * 3; i = 2; i = i + r; i++.
TEST(PoolOrder, RealOperandsHandedOverMidStatementKeepTheOrder) {
  constexpr std::int32_t kR = 3;
  VmFixture f(16);
  Bytecode b;
  b.push_var(kR).push_real(0.5f).assign();
  b.push_var(kR).push_var(kR).push_int(3).op(0x8B).assign();
  b.set(kI, 2);
  b.push_var(kI).push_var(kI).push_var(kR).op(0x89).assign();
  b.push_var(kI).op(0x9B);
  auto ctx = f.task(b.call_command(kNop));
  EXPECT_EQ(run_task(*ctx), 0);
  // r = 0.5 leaves r in 1; r * 3 takes 0, 2, 3 and 4 for the product, which r keeps; i = 2
  // keeps 0; the sum takes 1, 3, 2 and 5, which i keeps; i++ takes 0 twice and keeps it.
  expect_held(f, *ctx, {{kR, 4, Value::of_real(1.5f)}, {kI, 0, Value::of_real(4.5f)}});
  EXPECT_EQ(free_chain(f.machine.pool()), concat({5, 1, 2, 3}, range(6, 15)));
  EXPECT_EQ(f.machine.pool().touched_count(), 6);
}

// The push beyond the stack's 2048 entries still takes its entry, writes it and gives it
// back: one more entry counts as used, and it heads the chain again.
TEST(PoolOrder, PushBeyondTheStackTakesAndGivesBackItsEntry) {
  VmFixture f(kStackSize + 8);
  Bytecode b;
  for (std::int32_t k = 0; k <= kStackSize; ++k) b.push_int(1);
  auto ctx = f.task(b.call_command(kNop));
  run_task(*ctx);
  EXPECT_EQ(ctx->top, kStackSize);
  EXPECT_EQ(ctx->state, 1);
  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(f.boxes()[0].text, sjis("パラメータスタックがあふれました(最大2048個)"));
  EXPECT_EQ(f.machine.pool().touched_count(), kStackSize + 1);
  EXPECT_EQ(free_chain(f.machine.pool()), range(kStackSize, kStackSize + 7));
}

// A released entry keeps no string bytes: neither one whose type was overwritten while it
// held a string, nor one released by the plain assignment that replaces a string.
TEST(PoolOrder, ReleasedEntriesKeepNoStringBytes) {
  VmFixture f(16);
  ValuePool& pool = f.machine.pool();
  const ValueHandle h = make_string(f.machine, "abc");
  ASSERT_EQ(h, 0);
  pool[h] = Value::of_integer(5);
  pool.release(h);
  EXPECT_EQ(std::as_const(pool).string(h).data, nullptr);

  Bytecode b;
  b.push_var(kX).push_text("abc").assign().set(kX, 1).call_command(kNop).place_texts();
  auto ctx = f.task(b);
  EXPECT_EQ(run_task(*ctx), 0);
  EXPECT_EQ(entry_of(f.machine, *ctx, kX), 2);
  EXPECT_EQ(free_chain(pool).front(), 1);  // the string's entry
  EXPECT_EQ(std::as_const(pool).string(1).data, nullptr);
}

// With six entries, s and i hold two and the four references of the sum take
// the rest: the product is the first value without an entry, at the eleventh
// instruction.
TEST(PoolOrder, ExhaustionShowsItsBoxAtTheExactInstructionAndTheStatementGoesOn) {
  const Bytecode code = mixed_statements();
  for (const std::int64_t budget : {10, 11}) {
    VmFixture f(6);
    auto ctx = f.task(code);
    f.machine.set_instruction_budget(budget);
    run_task(*ctx);
    EXPECT_EQ(f.boxes().size(), budget == 10 ? 0u : 1u) << budget;
  }
  VmFixture f(6);
  Bytecode b;
  b.set(kS, 0).set(kI, 3);
  b.push_var(kS).push_var(kS).push_var(kI).push_var(kI).op(0x8B).push_int(7).op(0x8D).op(0x89).assign();
  auto ctx = f.task(b.call_command(kNop));
  run_task(*ctx);
  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(f.boxes()[0].text, sjis("変数使用数が最大値を超えました"));
  // Each operator with a missing operand pushes an empty entry, and s gets
  // nothing.
  EXPECT_EQ(entry_of(f.machine, *ctx, kS), kNoValue);
  EXPECT_EQ(free_chain(f.machine.pool()), (std::vector<std::int32_t>{1, 0, 3, 5, 4}));
  EXPECT_EQ(f.machine.pool().touched_count(), 6);
  EXPECT_EQ(ctx->state, 0);
}

}  // namespace
}  // namespace kobu::vm::testing

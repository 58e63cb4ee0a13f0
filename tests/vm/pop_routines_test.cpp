/*
 * Checks the routines that take parameters off a task's value stack by calling them straight on a
 * context, without running bytecode, apart from one test that first assigns a variable with a
 * short script. A test pushes values into pool entries, pops them through a routine, then compares
 * the result, the stack height, the entries given back to the pool and the reports shown in
 * message boxes. The fixture is built anew for each test, so handle numbers start at 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/vm/vm_fixture.h"
#include "vm/script_reports.h"

namespace kobu::vm::testing {
namespace {

// f is declared before ctx because ctx's initializer uses it. Members are destroyed in reverse
// order, so the context also goes before the machine it belongs to.
struct PopTest : ::testing::Test {
  VmFixture f;
  std::unique_ptr<ScriptContext> ctx = f.task(Bytecode().call_command(kNop));

  void push(Value v) { push_new(*ctx, v); }
  void push_text(std::string_view text) { push_value(*ctx, make_string(f.machine, text)); }
  std::vector<Report> reported() { return reports(f.boxes()); }
  // Looking up an id creates the variable when the task has none, but gives it no value. That is
  // how a test gets a declared yet uninitialised variable.
  std::int32_t local(std::int32_t id) { return get_variable(*ctx, id); }
};

TEST_F(PopTest, PopRawTakesTheTopEntryAndClearsIt) {
  push(Value::of_integer(1));
  push(Value::of_integer(2));
  const ValueHandle top = ctx->stack[1];
  EXPECT_EQ(pop_raw(*ctx), top);
  EXPECT_EQ(ctx->stack[1], kNoValue);
  EXPECT_EQ(ctx->top, 1);
  pop_raw(*ctx);
  // nullopt means the stack was empty, which a popped kNoValue entry could not express, and top
  // stays at 0 instead of going negative.
  EXPECT_EQ(pop_raw(*ctx), std::nullopt);
  EXPECT_EQ(ctx->top, 0);
}

TEST_F(PopTest, NgetintByType) {
  struct Case {
    const char* what;
    Value value;
    const char* text;  // for strings
    std::int32_t result;
  };
  // Reals are cut towards zero. NaN and 3e9 do not fit into 32 bits and both give INT32_MIN,
  // although 3e9 is positive, while text out of range goes to the limit on its own side.
  const Case kCases[] = {
      {"integer", Value::of_integer(-5), nullptr, -5},
      {"real 2.9", Value::of_real(2.9f), nullptr, 2},
      {"real -2.9", Value::of_real(-2.9f), nullptr, -2},
      {"real NaN", Value::of_real(std::numeric_limits<float>::quiet_NaN()), nullptr, INT32_MIN},
      {"real 3e9", Value::of_real(3e9f), nullptr, INT32_MIN},
      {"12abc", {}, "12abc", 12},
      {"abc", {}, "abc", 0},
      {"spaces and sign", {}, " \t-7x", -7},
      {"plus", {}, "+15", 15},
      {"too large", {}, "99999999999", INT32_MAX},
      {"too small", {}, "-99999999999", INT32_MIN},
      {"empty", {}, "", 0},
  };
  for (const Case& c : kCases) {
    if (c.text) push_text(c.text);
    else push(c.value);
    EXPECT_EQ(ngetint(*ctx), c.result) << c.what;
  }
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(ctx->top, 0);
}

TEST_F(PopTest, NgetintReleasesWhatItPops) {
  // The text takes entry 0 and the real entry 1. Popping releases 1 and then 0, so the free chain
  // hands out 0 first.
  push_text("12");
  push(Value::of_real(1.0f));
  EXPECT_EQ(ngetint(*ctx), 1);
  EXPECT_EQ(ngetint(*ctx), 12);
  // Both entries are back on the free chain, last released first.
  EXPECT_EQ(f.machine.pool().allocate(), 0);
  EXPECT_EQ(f.machine.pool().allocate(), 1);
}

TEST_F(PopTest, NgetintAndNgetrealReportVoidAndTypesWithoutANumber) {
  push({ValueType::Void, 0});
  EXPECT_EQ(ngetint(*ctx), 0);
  push(Value::of(ValueType::Label, 8));
  EXPECT_EQ(ngetint(*ctx), 0);
  push({ValueType::Void, 0});
  EXPECT_EQ(ngetreal(*ctx), 0.0f);
  push(Value::of(ValueType::LabelDiff, 8));
  EXPECT_EQ(ngetreal(*ctx), 0.0f);
  const std::vector<Report> expected = {
      {"ngetint in -1(0:test)", sjis("パラメータがありません")},
      {"ngetint in -1(0:test)", sjis("数値化できないパラメータです(ラベルオフセット)")},
      {"ngetreal in -1(0:test)", sjis("パラメータがありません")},
      {"ngetreal in -1(0:test)", sjis("数値化できないパラメータです(ラベル差分)")},
  };
  EXPECT_EQ(reported(), expected);
  // A report leaves the state at 1, as for an ended task, but the pops after the first report
  // still worked and reported in turn.
  EXPECT_EQ(ctx->state, 1);
}

TEST_F(PopTest, NgetrealByType) {
  push(Value::of_integer(-3));
  EXPECT_EQ(ngetreal(*ctx), -3.0f);
  push(Value::of_real(0.25f));
  EXPECT_EQ(ngetreal(*ctx), 0.25f);
  push_text(" 2.5abc");
  EXPECT_EQ(ngetreal(*ctx), 2.5f);
  push_text("1e300");
  EXPECT_EQ(ngetreal(*ctx), std::numeric_limits<float>::infinity());
  push_text("x");
  EXPECT_EQ(ngetreal(*ctx), 0.0f);
  // The empty stack is reported under ngetvar's name, not ngetreal's, while the text x above gives
  // 0 with no report.
  EXPECT_EQ(ngetreal(*ctx), 0.0f);  // empty stack
  EXPECT_EQ(reported(), (std::vector<Report>{{"ngetvar in -1(0:test)", sjis("パラメータがたりません")}}));
}

TEST_F(PopTest, NgetvarOnAnEmptyStack) {
  EXPECT_EQ(ngetvar(*ctx, true), kNoValue);
  EXPECT_EQ(reported(), (std::vector<Report>{{"ngetvar in -1(0:test)", sjis("パラメータがたりません")}}));
  EXPECT_EQ(ctx->state, 1);
}

TEST_F(PopTest, NgetvarOfAPlainValueHandsOverTheSameEntry) {
  push(Value::of_integer(4));
  const ValueHandle h = ctx->stack[0];
  EXPECT_EQ(ngetvar(*ctx, true), h);
}

TEST_F(PopTest, NgetvarCopiesTheVariableWhichKeepsItsOwnValue) {
  ctx = f.task(Bytecode().push_var(3).push_int(250).assign().call_command(kNop));
  run_task(*ctx);
  push(Value::of(ValueType::VarRef, 3));
  const ValueHandle copy = ngetvar(*ctx, true);
  ASSERT_NE(copy, kNoValue);
  EXPECT_EQ(f.machine.pool()[copy].integer(), 250);
  // lookup turns the task's id 3 into the variable's index in the machine's table, where slot 0
  // holds the handle of the stored value.
  const ValueHandle own = f.machine.variables().find(ctx->locals.lookup(3))->slots[0];
  EXPECT_NE(copy, own);
  EXPECT_EQ(f.machine.pool()[own].integer(), 250);
}

TEST_F(PopTest, UnknownAndUninitialisedVariablesAreDifferentErrorsWithHexIds) {
  push(Value::of(ValueType::VarRef, 0x1f));
  EXPECT_EQ(ngetvar(*ctx, true), kNoValue);
  // Creates variable 12 with an empty slot, which moves it from the unused to the uninitialised
  // case. Its id is printed as c, 12 in hex.
  local(12);
  push(Value::of(ValueType::VarRef, 12));
  EXPECT_EQ(ngetvar(*ctx, true), kNoValue);
  const std::vector<Report> expected = {
      {"ngetvar in -1(0:test)", sjis("未使用変数(#1f[hex])を使用しました")},
      {"ngetvar in -1(0:test)", sjis("未初期化変数(#c[hex])を使用しました")},
  };
  EXPECT_EQ(reported(), expected);
  EXPECT_EQ(ctx->top, 0);
}

TEST_F(PopTest, NgetvarFollowsAnAliasOnlyWhenAsked) {
  const std::int32_t target = local(2), holder = local(1);
  // t and a refer to the slots themselves, so assigning them stores the new handle in the
  // variable. Variable 1 then leads to variable 2, which holds 77.
  ValueHandle& t = f.machine.variables().find(target)->slots[0];
  t = alloc_value(f.machine);
  f.machine.pool()[t] = Value::of_integer(77);
  ValueHandle& a = f.machine.variables().find(holder)->slots[0];
  a = alloc_value(f.machine);
  f.machine.pool()[a] = Value::of(ValueType::Alias, target);
  f.machine.pool().alias_target(a) = f.machine.variables().slot_ref(target, 0);

  push(Value::of(ValueType::VarRef, 1));
  const ValueHandle followed = ngetvar(*ctx, true);
  EXPECT_EQ(f.machine.pool()[followed].type, ValueType::Integer);
  EXPECT_EQ(f.machine.pool()[followed].integer(), 77);
  push(Value::of(ValueType::VarRef, 1));
  const ValueHandle alias = ngetvar(*ctx, false);
  EXPECT_EQ(f.machine.pool()[alias].type, ValueType::Alias);
  EXPECT_EQ(f.machine.pool().alias_target(alias), f.machine.variables().slot_ref(target, 0));
}

TEST_F(PopTest, NgetbodyPopsOnlyTheReference) {
  push(Value::of_integer(1));  // an index that stays
  push(Value::of(ValueType::VarRef, 9));
  // Variable 9 has no value here. That is no error for ngetbody, which returns the variable's
  // table index and not a value, whereas ngetvar would report it.
  const std::int32_t k = ngetbody(*ctx);
  EXPECT_EQ(k, ctx->locals.lookup(9));
  EXPECT_EQ(ctx->top, 1);
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(PopTest, NgetbodyReports) {
  EXPECT_EQ(ngetbody(*ctx), -1);
  push(Value::of_integer(9));
  EXPECT_EQ(ngetbody(*ctx), -1);
  const std::vector<Report> expected = {
      {"ngetbody in -1(0:test)", sjis("変数がありません")},
      {"ngetbody in -1(0:test)", sjis("変数名ではありません")},
  };
  EXPECT_EQ(reported(), expected);
  EXPECT_EQ(f.machine.pool().allocate(), 0);  // the integer was released
}

TEST_F(PopTest, PushBeyondTheStackIsRefused) {
  // Empty entries fill the stack without taking anything from the pool, so the integer pushed next
  // gets entry 0.
  for (int i = 0; i < kStackSize; ++i) push_value(*ctx, kNoValue);
  push(Value::of_integer(5));
  EXPECT_EQ(ctx->top, kStackSize);
  EXPECT_EQ(reported(), (std::vector<Report>{{"push_value in -1(0:test)",
                                               sjis("パラメータスタックがあふれました(最大2048個)")}}));
  EXPECT_EQ(ctx->state, 1);
  EXPECT_FALSE(f.machine.pool().in_use(0));  // the refused value was released
}

TEST_F(PopTest, CaptionShowsLineStoredPositionAndScriptName) {
  ctx->line = 12;
  ctx->code.position = 345;
  ctx->script_name = "tarnwick";
  ngetvar(*ctx, true);
  EXPECT_EQ(f.boxes().at(0).caption, "ngetvar in 12(345:tarnwick)");
  EXPECT_EQ(f.log(), "2000/01/01 12:00:00\r\nngetvar in 12(345:tarnwick)\r\n" + sjis("パラメータがたりません") +
                         "\r\n\r\n");
}

}  // namespace
}  // namespace kobu::vm::testing

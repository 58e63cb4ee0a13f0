/*
 * Checks the values scripts work with, from the pool that stores them up to their printed form.
 * The pool hands out numbered entries from a free chain; alloc_value() adds a warning box when
 * none is left, and strings, copies and formatted text build on those entries. Most pool tests use
 * a bare ValuePool of a few entries, so that exact handle numbers and exhaustion can be checked,
 * while the others go through a whole machine.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vm/vm_fixture.h"
#include "vm/format_value.h"
#include "vm/value_pool.h"

namespace kobu::vm::testing {
namespace {

TEST(TypeName, PrintedNamesByCodeWithMinusOneBeforeZero) {
  struct Case {
    ValueType type;
    const char* name;
  };
  const Case kCases[] = {
      {ValueType::NeverUsed, "未使用変数"}, {ValueType::Void, "型なし（無意味数）"},
      {ValueType::Integer, "整数"},         {ValueType::Real, "小数"},
      {ValueType::String, "文字列"},        {ValueType::VarRef, "変数"},
      {ValueType::Alias, "参照"},           {ValueType::Label, "ラベルオフセット"},
      {ValueType::ConstString, "定数化文字列"}, {ValueType::LabelDiff, "ラベル差分"},
      {ValueType::Ref2, "参照"},
  };
  for (const Case& c : kCases) EXPECT_EQ(type_name(c.type), sjis(c.name)) << static_cast<int>(c.type);
  // Compares raw bytes, so the encoding is also checked without going through sjis().
  EXPECT_EQ(type_name(ValueType::Integer), "\x90\xae\x90\x94");  // CP932 bytes
  EXPECT_EQ(type_name(static_cast<ValueType>(10)), "");
  EXPECT_EQ(type_name(static_cast<ValueType>(-2)), "");
}

TEST(ValuePool, AscendingUntilTheFirstReleaseThenLastReleasedFirst) {
  ValuePool pool(5);
  EXPECT_EQ(pool.allocate(), 0);
  EXPECT_EQ(pool.allocate(), 1);
  EXPECT_EQ(pool.allocate(), 2);
  // Releasing 1 and then 0 puts 0 at the head of the chain with 1 behind it. The untouched entries
  // 3 and 4 follow only after both are used up.
  pool.release(1);
  pool.release(0);
  EXPECT_EQ(pool.allocate(), 0);
  EXPECT_EQ(pool.allocate(), 1);
  EXPECT_EQ(pool.allocate(), 3);
  EXPECT_EQ(pool.allocate(), 4);
  EXPECT_EQ(pool.allocate(), kNoValue);
  EXPECT_EQ(pool.free_list()[0], -1);
}

TEST(ValuePool, FreeChainOfANewPool) {
  ValuePool pool(3);
  // Element 0 is the head of the chain, and element h + 1 names the entry after h, with -1 as the
  // end. A pool of 3 therefore has 4 elements. Taking entry 0 and giving it back restores the same
  // chain.
  EXPECT_EQ(pool.free_list(), (std::vector<std::int32_t>{0, 1, 2, -1}));
  pool.allocate();
  pool.release(0);
  EXPECT_EQ(pool.free_list(), (std::vector<std::int32_t>{0, 1, 2, -1}));
}

TEST(ValuePool, ReleaseKeepsTheTypeSoUsedEntriesStayCounted) {
  ValuePool pool(4);
  const ValueHandle a = pool.allocate(), b = pool.allocate();
  pool[a] = Value::of_integer(5);
  pool[b] = Value::of_real(1.5f);
  pool.release(a);
  pool.release(b);
  // The count goes by the type left in an entry, not by whether it is in use. Indexing still reads
  // a released entry, while find() treats it as gone.
  EXPECT_EQ(pool.touched_count(), 2);
  EXPECT_EQ(pool[a].type, ValueType::Integer);
  EXPECT_EQ(pool.find(a), nullptr);
}

TEST(ValuePool, StaleAndRepeatedReleasesLeaveTheChainIntact) {
  ValuePool pool(3);
  const ValueHandle a = pool.allocate();
  pool.release(a);
  // Linking entry 0 in again would make it its own successor, and allocate() would then hand out 0
  // for ever.
  pool.release(a);       // already free
  pool.release(7);       // out of range
  pool.release(kNoValue);
  EXPECT_EQ(pool.allocate(), 0);
  EXPECT_EQ(pool.allocate(), 1);
  EXPECT_EQ(pool.allocate(), 2);
  EXPECT_EQ(pool.allocate(), kNoValue);
}

TEST(ValuePool, DestroyedPoolIgnoresReleasesAndGivesNothing) {
  ValuePool pool(2);
  const ValueHandle a = pool.allocate();
  pool.destroy();
  // A handle can outlive the pool's storage, so a late release must do nothing.
  pool.release(a);
  EXPECT_EQ(pool.size(), 0);
  EXPECT_EQ(pool.allocate(), kNoValue);
}

TEST(AllocValue, ExhaustedPoolShowsTheBoxOncePerFailedAllocationWithoutLogging) {
  VmFixture f(2);
  // An arbitrary nonzero window, so that a box owned by the main window would be noticed.
  f.runtime.state.main_window = 9;  // the box has no owner even with a main window
  EXPECT_EQ(alloc_value(f.machine), 0);
  EXPECT_EQ(alloc_value(f.machine), 1);
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(alloc_value(f.machine), kNoValue);
  EXPECT_EQ(alloc_value(f.machine), kNoValue);
  ASSERT_EQ(f.boxes().size(), 2u);
  for (const auto& box : f.boxes()) {
    EXPECT_EQ(box.owner, platform::kNoWindow);
    EXPECT_EQ(box.text, sjis("変数使用数が最大値を超えました"));
    EXPECT_EQ(box.caption, sjis("システムの警告"));
    EXPECT_EQ(box.type, platform::MB_OK);
  }
  EXPECT_EQ(f.log(), "");
}

TEST(AllocValue, PushWithoutAnEntryPushesAnEmptyEntryAndGoesOn) {
  VmFixture f(1);
  auto ctx = f.task(Bytecode().push_int(1).push_int(2).call_command(kNop));
  run_task(*ctx);
  // The failed push still counts in top. Later pops therefore stay in step: the missing 2 reads as
  // 0 and the 1 below it is still found.
  EXPECT_EQ(ctx->top, 2);
  EXPECT_EQ(ctx->stack[1], kNoValue);
  EXPECT_EQ(ctx->state, 0);
  EXPECT_EQ(f.boxes().size(), 1u);
  // Popping the empty entry gives nothing without a second report.
  EXPECT_EQ(ngetint(*ctx), 0);
  EXPECT_EQ(f.boxes().size(), 1u);
  EXPECT_EQ(ngetint(*ctx), 1);
}

TEST(ScriptString, TextStopsAtTheFirstNulButNeverBeyondLength) {
  ScriptString s;
  s.data.reset(new char[6]{'a', 'b', '\0', 'c', 'd', '\0'});
  s.length = 6;
  EXPECT_EQ(s.text(), "ab");
  // A text whose NUL was overwritten ends at its length.
  s.data[2] = 'x';
  s.data[5] = 'y';
  // The bytes are now abxcdy with no NUL left, so the length alone ends the text, after four
  // characters.
  s.length = 4;
  EXPECT_EQ(s.text(), "abxc");
}

TEST(CopyValue, StringCopyHasItsOwnBytesOfTheSameLength) {
  VmFixture f;
  const ValueHandle a = make_string(f.machine, "abc");
  const ValueHandle b = copy_value(f.machine, a);
  ASSERT_NE(b, kNoValue);
  // The length includes the closing NUL: three characters and one more.
  EXPECT_EQ(f.machine.pool().string(b).length, 4);
  EXPECT_NE(f.machine.pool().string(a).data.get(), f.machine.pool().string(b).data.get());
  f.machine.pool().string(b).data[0] = 'X';
  EXPECT_EQ(f.machine.pool().text(a), "abc");
  EXPECT_EQ(f.machine.pool().text(b), "Xbc");
  value_release(f.machine, a);
  EXPECT_EQ(f.machine.pool().text(b), "Xbc");
}

TEST(CopyValue, SameTypeAndPayload) {
  VmFixture f;
  const ValueHandle a = alloc_value(f.machine);
  f.machine.pool()[a] = Value::of(ValueType::Label, 1234);
  const ValueHandle b = copy_value(f.machine, a);
  EXPECT_EQ(f.machine.pool()[b].type, ValueType::Label);
  EXPECT_EQ(f.machine.pool()[b].integer(), 1234);
}

class FormatValue : public ::testing::Test {
 protected:
  // Stores the value in a fresh entry, because format_value() takes a handle. The entry is not
  // released and stays in use as long as the fixture lives.
  ValueHandle make(Value v) {
    const ValueHandle h = alloc_value(f.machine);
    f.machine.pool()[h] = v;
    return h;
  }
  VmFixture f;
};

TEST_F(FormatValue, TextOfEveryType) {
  struct Case {
    Value value;
    const char* text;
  };
  // Without a width, types that are not numbers or strings give either a tagged text or, for
  // references and string constants, nothing.
  const Case kCases[] = {
      {{ValueType::NeverUsed, 0}, "(null)"},
      {{ValueType::Void, 0}, "(void)"},
      {Value::of_integer(-42), "-42"},
      {Value::of_real(3.5f), "3.500000"},
      {Value::of(ValueType::VarRef, 12), "(reg:12)"},
      {Value::of(ValueType::Alias, 0), ""},
      {Value::of(ValueType::Label, 300), "(lab:300)"},
      {Value::of(ValueType::ConstString, 1), ""},
      {Value::of(ValueType::LabelDiff, -8), "(off:-8)"},
      {Value::of(ValueType::Ref2, 1), ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(format_value(f.machine.pool(), make(c.value)), c.text) << c.text;
  EXPECT_EQ(format_value(f.machine.pool(), make_string(f.machine, "abc")), "abc");
  EXPECT_EQ(format_value(f.machine.pool(), kNoValue), "");
}

TEST_F(FormatValue, FieldWidthPadsWithBlanksOrWithZerosWhenNegative) {
  struct Case {
    Value value;
    std::int32_t width;
    const char* text;
  };
  // The width is a minimum and does not cut: 123456 in 3 places stays whole. The sign counts
  // towards it and comes before the zeros, so -42 with -5 becomes -0042. A label or void value
  // with a nonzero width gives an empty text, unlike the same type without one.
  const Case kCases[] = {
      {Value::of_integer(42), 5, "   42"},
      {Value::of_integer(42), -5, "00042"},
      {Value::of_integer(-42), -5, "-0042"},
      {Value::of_integer(123456), 3, "123456"},
      {Value::of_integer(7), 0, "7"},
      {Value::of_real(1.5f), 10, "  1.500000"},
      {Value::of_real(1.5f), -10, "001.500000"},
      {Value::of(ValueType::Label, 5), 5, ""},
      {{ValueType::Void, 0}, -5, ""},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(format_value(f.machine.pool(), make(c.value), c.width), c.text) << c.text << " " << c.width;
  const ValueHandle s = make_string(f.machine, "ab");
  EXPECT_EQ(format_value(f.machine.pool(), s, 4), "  ab");
  // Zero filling applies to strings as well, not just to numbers.
  EXPECT_EQ(format_value(f.machine.pool(), s, -4), "00ab");
}

TEST_F(FormatValue, WidthsBeyondAStringConstantAreCappedAt2047) {
  // The cap of 2047 includes the digit, which leaves 2046 fill characters. INT32_MIN is the
  // awkward case, since its positive counterpart does not fit into 32 bits.
  EXPECT_EQ(format_value(f.machine.pool(), make(Value::of_integer(1)), 0x7FFFFFFF), std::string(2046, ' ') + "1");
  EXPECT_EQ(format_value(f.machine.pool(), make(Value::of_integer(1)), INT32_MIN), std::string(2046, '0') + "1");
}

TEST(RecreatePool, ValuesAreNotCarriedOverEverySlotAndEntryBecomesEmpty) {
  VmFixture f;
  ScriptContext& ctx = f.start_main("main", Bytecode().set(3, 9).push_int(5).call_command(kNop));
  run_task(ctx);
  ASSERT_EQ(f.variable_value(ctx, 3)->integer(), 9);
  ASSERT_NE(ctx.stack[0], kNoValue);
  f.machine.recreate_pool(10);
  EXPECT_EQ(f.machine.pool().size(), 10);
  EXPECT_EQ(f.machine.pool().touched_count(), 0);
  // Old handles would point at unrelated entries of the new pool, so the variable's slot and the
  // stack entry are emptied. The stack keeps its height, which is why top is still 1.
  EXPECT_EQ(f.variable_value(ctx, 3), nullptr);
  EXPECT_EQ(ctx.top, 1);
  EXPECT_EQ(ctx.stack[0], kNoValue);
}

}  // namespace
}  // namespace kobu::vm::testing

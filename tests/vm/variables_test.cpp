/*
 * Exercises how a task finds, reads, resizes and aliases script variables. An id is looked up in
 * the task's locals and then in the machine's globals, giving a number k in the machine's variable
 * table; the record there holds handles into the shared value pool. The tests push indexes and
 * then a variable reference on the task's stack, read through ngetint, and check the value, the
 * stack height left behind and the report boxes. Boxes pile up within a test, so loops over
 * several cases clear them first.
 */
#include <gtest/gtest.h>

#include "tests/vm/vm_fixture.h"
#include "vm/script_reports.h"
#include "vm/variables.h"

namespace kobu::vm::testing {
namespace {

struct VariablesTest : ::testing::Test {
  VmFixture f;
  // Declared after f because its initialiser uses f; it is therefore also destroyed first, while
  // the machine still exists.
  std::unique_ptr<ScriptContext> ctx = f.task(Bytecode().call_command(kNop));

  // The result of find is not checked, so k must name a live variable.
  Variable& var(std::int32_t k) { return *f.machine.variables().find(k); }
  // Gives the old value back to the pool before the slot is overwritten, since the slot holds its
  // handle; an empty slot is accepted too. The slot number is the flat position, not a pair of
  // indexes.
  void set(std::int32_t k, std::int32_t slot, std::int32_t n) {
    ValueHandle& h = var(k).slots[static_cast<std::size_t>(slot)];
    f.machine.pool().release(h);
    h = alloc_value(f.machine);
    f.machine.pool()[h] = Value::of_integer(n);
  }
  // The integer in a slot, or -999 for an empty one.
  std::int32_t get(std::int32_t k, std::int32_t slot) {
    const Value* v = f.machine.pool().find(var(k).slots[static_cast<std::size_t>(slot)]);
    return v ? v->integer() : -999;
  }
  void push_ref(std::int32_t id) { push_new(*ctx, Value::of(ValueType::VarRef, id)); }
  // Indexes of an array element must already be on the stack, because the reference has to lie on
  // top of them.
  std::int32_t read(std::int32_t id) {
    push_ref(id);
    return ngetint(*ctx);
  }
  std::vector<Report> reported() { return reports(f.boxes()); }
};

TEST_F(VariablesTest, UnknownIdBecomesALocalScalarWithOneEmptySlot) {
  const std::int32_t k = get_variable(*ctx, 40);
  ASSERT_GE(k, 0);
  EXPECT_EQ(ctx->locals.count(), 1);
  EXPECT_EQ(ctx->locals.lookup(40), k);
  EXPECT_FALSE(f.machine.globals().has(40));
  // A dim1 of 0 marks a scalar, which still owns one slot.
  EXPECT_EQ(var(k).dim1, 0);
  EXPECT_EQ(var(k).slots, std::vector<ValueHandle>{kNoValue});
  EXPECT_EQ(get_variable(*ctx, 40), k);
  EXPECT_EQ(ctx->locals.count(), 1);
}

TEST_F(VariablesTest, LocalShadowsGlobalForItsTaskOnly) {
  const std::int32_t g = f.machine.variables().create();
  f.machine.globals().add(5, g);
  set(g, 0, 1);
  EXPECT_EQ(get_variable(*ctx, 5), g);  // found globally, nothing created
  EXPECT_EQ(ctx->locals.count(), 0);

  const std::int32_t l = f.machine.variables().create();
  ctx->locals.add(5, l);
  set(l, 0, 2);
  EXPECT_EQ(read(5), 2);
  // A second task has no local 5, so the same id reaches the global value 1 there while the first
  // task reads 2.
  auto other = f.task(Bytecode().call_command(kNop));
  push_new(*other, Value::of(ValueType::VarRef, 5));
  EXPECT_EQ(ngetint(*other), 1);
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(VariablesTest, IdsOutsideTheTableAreRefused) {
  struct Case {
    std::int32_t id;
    const char* hex;
  };
  // 2048 is one past 2047, the id the fixture uses for its marks; -1 is printed as an unsigned
  // 32-bit number.
  const Case kCases[] = {{2048, "800"}, {-1, "ffffffff"}, {0x12345, "12345"}};
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    ctx->state = 0;
    EXPECT_EQ(get_variable(*ctx, c.id), -1);
    EXPECT_EQ(ctx->state, 1);
    // Reading such an id finds no variable, like any unknown id.
    ctx->state = 0;
    EXPECT_EQ(read(c.id), 0);
    // Two boxes are expected per case, in call order: the direct get_variable call reports the
    // range, and the read that follows reports an unused variable.
    const std::vector<Report> expected = {
        {"get_variable in -1(0:test)", sjis(std::string("変数番号が範囲外です(#") + c.hex + "[hex])")},
        {"ngetvar in -1(0:test)", sjis(std::string("未使用変数(#") + c.hex + "[hex])を使用しました")},
    };
    EXPECT_EQ(reported(), expected);
  }
  EXPECT_EQ(ctx->locals.count(), 0);
}

TEST_F(VariablesTest, OneDimensionalIndexOutOfRange) {
  const std::int32_t k = get_variable(*ctx, 7);
  ASSERT_TRUE(resize_variable(*ctx, k, 4, 0));
  set(k, 3, 33);
  push_integer(*ctx, 3);
  EXPECT_EQ(read(7), 33);
  // Four elements have indexes 0 to 3, so 4 is the first one too high and -1 the first too low.
  for (const std::int32_t i : {4, -1}) {
    f.platform.dialogs().clear();
    push_integer(*ctx, i);
    EXPECT_EQ(read(7), 0);
    EXPECT_EQ(reported(), (std::vector<Report>{{"findreg in -1(0:test)",
                                                 sjis_printf("配列参照が範囲外です(変数:#7[hex],id:%d[d],max:4[d])", i)}}));
  }
  // The refused indexes were popped as well, so a failed read leaves nothing behind.
  EXPECT_EQ(ctx->top, 0);
}

TEST_F(VariablesTest, TwoDimensionalElementIsXPlusYTimesWidth) {
  const std::int32_t k = get_variable(*ctx, 10);
  // A negative first size asks for two dimensions: -3 and 2 give width 3, height 2 and 3 * 2 = 6
  // slots. Element (2,1) is then slot 2 + 1 * 3 = 5.
  ASSERT_TRUE(resize_variable(*ctx, k, -3, 2));
  EXPECT_EQ(var(k).slots.size(), 6u);
  set(k, 2 + 1 * 3, 21);
  push_integer(*ctx, 1);  // j, pushed first
  push_integer(*ctx, 2);  // i
  EXPECT_EQ(read(10), 21);
  EXPECT_EQ(ctx->top, 0);
}

TEST_F(VariablesTest, TwoDimensionalFirstIndexOutOfRangePopsOneIndexAndPrintsJAsMinusOne) {
  const std::int32_t k = get_variable(*ctx, 10);
  ASSERT_TRUE(resize_variable(*ctx, k, -3, 2));
  push_integer(*ctx, 1);
  // This is i, and 3 equals the width, so the read gives up before j is popped. That is why the
  // report shows -1 for j and the 1 pushed before stays on the stack.
  push_integer(*ctx, 3);
  EXPECT_EQ(read(10), 0);
  EXPECT_EQ(reported(),
            (std::vector<Report>{{"findreg in -1(0:test)",
                                  sjis("２次配列参照が範囲外です(変数:#a[hex],id:(3,-1)[d],max:(3,2)[d])")}}));
  ASSERT_EQ(ctx->top, 1);  // the second index is still there
  EXPECT_EQ(f.stack_value(*ctx, 0)->integer(), 1);
}

TEST_F(VariablesTest, TwoDimensionalSecondIndexOutOfRangeIsPrinted) {
  const std::int32_t k = get_variable(*ctx, 10);
  ASSERT_TRUE(resize_variable(*ctx, k, -3, 2));
  // Here i = 0 is in range and j = 2 equals the height, so both indexes are popped and the report
  // can show the real j.
  push_integer(*ctx, 2);
  push_integer(*ctx, 0);
  EXPECT_EQ(read(10), 0);
  EXPECT_EQ(reported(),
            (std::vector<Report>{{"findreg in -1(0:test)",
                                  sjis("２次配列参照が範囲外です(変数:#a[hex],id:(0,2)[d],max:(3,2)[d])")}}));
  EXPECT_EQ(ctx->top, 0);
}

TEST_F(VariablesTest, PopSlotOutOfRangeGivesNothingSilently) {
  const std::int32_t k = get_variable(*ctx, 10);
  ASSERT_TRUE(resize_variable(*ctx, k, -3, 2));
  push_integer(*ctx, 5);  // j
  push_integer(*ctx, 1);  // i
  push_ref(10);
  EXPECT_FALSE(slot_at(f.machine, pop_slot(*ctx)));
  // Only i is pushed this time: 4 is past the width 3, and the stack must still come out empty
  // without a box.
  push_integer(*ctx, 4);
  push_ref(10);
  EXPECT_FALSE(slot_at(f.machine, pop_slot(*ctx)));
  EXPECT_EQ(ctx->top, 0);
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(VariablesTest, ResizeTwoByTwoToThreeByOneKeepsPositions) {
  const std::int32_t k = get_variable(*ctx, 1);
  ASSERT_TRUE(resize_variable(*ctx, k, -2, 2));
  set(k, 0, 100);  // (0,0)
  set(k, 1, 110);  // (1,0)
  set(k, 2, 101);  // (0,1)
  set(k, 3, 111);  // (1,1)
  // Noted before the resize, because afterwards the variable no longer holds these handles.
  const ValueHandle released_a = var(k).slots[2], released_b = var(k).slots[3];
  ASSERT_TRUE(resize_variable(*ctx, k, -3, 1));
  EXPECT_EQ(var(k).dim1, -3);
  EXPECT_EQ(var(k).dim2, 1);
  ASSERT_EQ(var(k).slots.size(), 3u);
  EXPECT_EQ(get(k, 0), 100);
  EXPECT_EQ(get(k, 1), 110);
  // Slot 2 now means (2,0), which the old array did not have. Copying slots by flat position would
  // leave 101 from (0,1) here.
  EXPECT_EQ(get(k, 2), -999);
  // The row y = 1 is gone, so its two values must have gone back to the pool.
  EXPECT_FALSE(f.machine.pool().in_use(released_a));
  EXPECT_FALSE(f.machine.pool().in_use(released_b));
}

TEST_F(VariablesTest, ResizeOneDimensional) {
  struct Case {
    std::int32_t first;
    std::int32_t dim1;
    std::vector<std::int32_t> slots;
  };
  // Starting from three elements 0, 1, 2: growing adds empty slots, shrinking cuts the tail, and
  // size 0 falls back to a scalar that keeps element 0.
  const Case kCases[] = {
      {5, 5, {0, 1, 2, -999, -999}},
      {2, 2, {0, 1}},
      {0, 0, {0}},  // 0 keeps a scalar
  };
  for (const Case& c : kCases) {
    const std::int32_t k = f.machine.variables().create();
    ASSERT_TRUE(resize_variable(*ctx, k, 3, 0));
    for (int i = 0; i < 3; ++i) set(k, i, i);
    ASSERT_TRUE(resize_variable(*ctx, k, c.first, 0));
    EXPECT_EQ(var(k).dim1, c.dim1);
    EXPECT_EQ(var(k).dim2, 0);
    std::vector<std::int32_t> got;
    for (std::size_t i = 0; i < var(k).slots.size(); ++i) got.push_back(get(k, static_cast<std::int32_t>(i)));
    EXPECT_EQ(got, c.slots) << c.first;
  }
}

TEST_F(VariablesTest, ResizeRefusesNegativeHeightsAndHugeArrays) {
  struct Case {
    std::int32_t first, second;
  };
  // The products matter as much as the signs: 65536 * 65536 is 2^32, which wraps to 0 in 32 bits,
  // and INT32_MIN has no positive counterpart in 32 bits.
  const Case kCases[] = {{-3, -1}, {-65536, 65536}, {INT32_MIN, 1}, {(1 << 24) + 1, 0}};
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    const std::int32_t k = f.machine.variables().create();
    set(k, 0, 8);
    ctx->state = 0;
    EXPECT_FALSE(resize_variable(*ctx, k, c.first, c.second));
    EXPECT_EQ(reported(), (std::vector<Report>{{"resize_variable in -1(0:test)",
                                                 sjis_printf("配列の大きさが不正です(%d,%d)", c.first, c.second)}}));
    // A refused resize must leave the variable as it was, here a scalar holding 8.
    EXPECT_EQ(var(k).dim1, 0);
    EXPECT_EQ(get(k, 0), 8);
  }
}

TEST_F(VariablesTest, HeightZeroMakesAnArrayWithoutElements) {
  const std::int32_t k = get_variable(*ctx, 2);
  // The width stays 3 but 3 * 0 gives no slots, so even (0,0) is out of range: i passes and j
  // fails against the height 0.
  ASSERT_TRUE(resize_variable(*ctx, k, -3, 0));
  EXPECT_TRUE(var(k).slots.empty());
  push_integer(*ctx, 0);
  push_integer(*ctx, 0);
  EXPECT_EQ(read(2), 0);
  EXPECT_EQ(reported(),
            (std::vector<Report>{{"findreg in -1(0:test)",
                                  sjis("２次配列参照が範囲外です(変数:#2[hex],id:(0,0)[d],max:(3,0)[d])")}}));
}

// An alias in variable 1 bound to element 2 of the array in variable 2.
struct AliasTest : VariablesTest {
  // The base class is built first, so ctx is ready when these initialisers add ids 2 and 1 to its
  // locals.
  std::int32_t array = get_variable(*ctx, 2);
  std::int32_t holder = get_variable(*ctx, 1);
  AliasTest() {
    resize_variable(*ctx, array, 4, 0);
    set(array, 2, 42);
    const ValueHandle a = alloc_value(f.machine);
    f.machine.pool()[a] = Value::of(ValueType::Alias, array);
    // The reference stands for the slot as it is now; the tests below rely on it going stale when
    // the array is resized or destroyed.
    f.machine.pool().alias_target(a) = f.machine.variables().slot_ref(array, 2);
    // The holder is a fresh scalar with an empty slot, so there is no old value to release.
    var(holder).slots[0] = a;
  }
};

TEST_F(AliasTest, ReadsAndWritesGoThroughTheAlias) {
  EXPECT_EQ(read(1), 42);
  auto code = Bytecode().set(1, 7).call_command(kNop).image();
  ctx->code.owned = code;
  // Must point into the context's own copy, so owned is assigned first.
  ctx->code.bytes = ctx->code.owned.data();
  ctx->code.size = static_cast<std::int32_t>(code.size());
  run_task(*ctx);
  // Had the assignment replaced the alias in variable 1, the element would still be 42.
  EXPECT_EQ(get(array, 2), 7);
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(AliasTest, ReDimensionedTargetReadsAsNoSlot) {
  ASSERT_TRUE(resize_variable(*ctx, array, 8, 0));
  EXPECT_EQ(get(array, 2), 42);  // the element kept its place, the old slot did not
  EXPECT_EQ(read(1), 0);
  EXPECT_EQ(reported(), (std::vector<Report>{{"ngetvar in -1(0:test)",
                                               sjis("参照先の変数がなくなっています(#1[hex])")}}));
  push_ref(1);
  EXPECT_FALSE(pop_slot_follow(*ctx).valid());
}

TEST_F(AliasTest, FreedTargetReadsAsNoSlotEvenWhenItsRecordIsReused) {
  // Clearing only unbinds the ids. Holder is bound again as 1, while 2 stays unbound so that no
  // local names the record destroyed next.
  ctx->locals.clear();
  ctx->locals.add(1, holder);
  f.machine.variables().destroy(array, f.machine.pool());
  const std::int32_t reused = f.machine.variables().create();
  // Without reuse of the same record the test would prove nothing. The new array also has the same
  // size and a value in the same place, so a lookup by number alone would read 99.
  ASSERT_EQ(reused, array);
  ASSERT_TRUE(resize_variable(*ctx, reused, 4, 0));
  set(reused, 2, 99);
  EXPECT_EQ(read(1), 0);
  EXPECT_EQ(reported(), (std::vector<Report>{{"ngetvar in -1(0:test)",
                                               sjis("参照先の変数がなくなっています(#1[hex])")}}));
}

TEST_F(AliasTest, EmptyTargetIsAnUninitialisedVariable) {
  // The target slot still exists here and merely holds no value, so the report is the one for
  // uninitialised variables, and it names the alias's id 1 rather than the array's 2.
  f.machine.pool().release(var(array).slots[2]);
  var(array).slots[2] = kNoValue;
  EXPECT_EQ(read(1), 0);
  EXPECT_EQ(reported(), (std::vector<Report>{{"ngetvar in -1(0:test)",
                                               sjis("未初期化変数(#1[hex])を使用しました")}}));
}

}  // namespace
}  // namespace kobu::vm::testing

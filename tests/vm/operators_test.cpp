/*
 * Runs operators, end-of-statement checks and assignments as small bytecode programs and compares
 * what they leave behind: the stack, the variables, the task's state and the error dialogs.
 * Operands are pushed left first, the opcode follows, and a command call stops the run so that the
 * test can look at the context. The fixture and its dialogs outlive the separate runs within a
 * test, so loops that check reports case by case clear them before each run. Warnings let the task
 * go on with state 0, while a type error in a binary operator ends it with state 1.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <variant>

#include "tests/vm/vm_fixture.h"
#include "tests/vm/script_args.h"
#include "vm/operators.h"

namespace kobu::vm::testing {
namespace {


// A result left on the stack: a type with its payload, or a string's text.
struct Result {
  ValueType type;
  // The raw 32 bits of the value, so reals are compared bit by bit. It stays 0 for strings, whose
  // text is compared instead.
  std::uint32_t payload = 0;
  std::string text;
};
Result RI(std::int32_t v) { return {ValueType::Integer, static_cast<std::uint32_t>(v), {}}; }
Result RR(float v) { return {ValueType::Real, std::bit_cast<std::uint32_t>(v), {}}; }
Result RS(std::string text) { return {ValueType::String, 0, std::move(text)}; }
Result RT(ValueType type, std::int32_t v) { return {type, static_cast<std::uint32_t>(v), {}}; }

// The caption fits runs that start at offset 0; reports raised later in a program spell theirs
// out. This overload takes text already in Shift_JIS, while the one below converts a literal, so
// converted text must arrive as a std::string or it would be converted twice.
Report error(const char* name, const std::string& text) { return {sjis(name) + " in -1(0:test)", text}; }
Report error(const char* name, const char* text) { return error(name, sjis(text)); }

struct OperatorTest : ::testing::Test {
  VmFixture f;
  std::unique_ptr<ScriptContext> ctx;

  // Pushes the operands in order, applies the operator and stops at a command.
  void apply(const std::vector<Arg>& args, int opcode) {
    Bytecode code;
    for (const Arg& a : args) push_arg(code, a);
    // place_texts puts the string operands behind the stopping command, where they are not
    // executed.
    code.op(opcode).call_command(kNop).place_texts();
    ctx = f.task(code);
    run_task(*ctx);
  }
  void expect_top(const Result& r, const std::string& what) {
    ASSERT_EQ(ctx->top, 1) << what;
    const Value* v = f.stack_value(*ctx, 0);
    ASSERT_NE(v, nullptr) << what;
    EXPECT_EQ(v->type, r.type) << what;
    if (r.type == ValueType::String) {
      EXPECT_EQ(f.stack_text(*ctx, 0), r.text) << what;
      EXPECT_EQ(f.machine.pool().string(ctx->stack[0]).length, static_cast<std::int32_t>(r.text.size() + 1)) << what;
    } else {
      EXPECT_EQ(v->payload, r.payload) << what << " got " << v->integer() << " / " << v->real();
    }
  }
};

TEST_F(OperatorTest, ResultsOfBinaryOperators) {
  struct Case {
    const char* what;
    Arg l, r;
    int opcode;
    Result result;
  };
  const Case kCases[] = {
      {"7 \\ 2", I(7), I(2), 0x9D, RI(3)},
      {"-7 \\ 2", I(-7), I(2), 0x9D, RI(-3)},
      {"\"9\" \\ 2.5", S("9"), R(2.5f), 0x9D, RI(4)},
      {"INT_MIN \\ -1 wraps", I(INT32_MIN), I(-1), 0x9D, RI(INT32_MIN)},
      {"7 / 2", I(7), I(2), 0x8C, RR(3.5f)},
      {"\"abc\" / 2", S("abc"), I(2), 0x8C, RR(0.0f)},
      {"1 / 3", I(1), I(3), 0x8C, RR(1.0f / 3.0f)},
      {"-7 % 2", I(-7), I(2), 0x8D, RI(-1)},
      {"7 % -2", I(7), I(-2), 0x8D, RI(1)},
      {"INT_MIN % -1", I(INT32_MIN), I(-1), 0x8D, RI(0)},
      {"7.5 % 2", R(7.5f), I(2), 0x8D, RR(1.5f)},
      {"-7.5 % 2", R(-7.5f), I(2), 0x8D, RR(-1.5f)},
      {"1 + 2", I(1), I(2), 0x89, RI(3)},
      {"INT_MAX + 1 wraps", I(INT32_MAX), I(1), 0x89, RI(INT32_MIN)},
      {"1.5 + 1", R(1.5f), I(1), 0x89, RR(2.5f)},
      {"0.1 + 0.2 in float", R(0.1f), R(0.2f), 0x89, RR(static_cast<float>(double{0.1f} + double{0.2f}))},
      {"\"abc\" + \"def\"", S("abc"), S("def"), 0x89, RS("abcdef")},
      {"\"\" + \"\"", S(""), S(""), 0x89, RS("")},
      {"label + difference", L(100), {ValueType::LabelDiff, 20, {}}, 0x89, RT(ValueType::Label, 120)},
      {"5 - 7", I(5), I(7), 0x8A, RI(-2)},
      {"INT_MIN - 1 wraps", I(INT32_MIN), I(1), 0x8A, RI(INT32_MAX)},
      {"2 - 0.5", I(2), R(0.5f), 0x8A, RR(1.5f)},
      {"label - label", L(30), L(100), 0x8A, RT(ValueType::LabelDiff, -70)},
      {"6 * 7", I(6), I(7), 0x8B, RI(42)},
      {"65536 * 65536 wraps", I(65536), I(65536), 0x8B, RI(0)},
      {"1.5 * 2", R(1.5f), I(2), 0x8B, RR(3.0f)},
      {"1 << 33", I(1), I(33), 0x85, RI(2)},
      {"1 << 31", I(1), I(31), 0x85, RI(INT32_MIN)},
      {"-8 >> 1", I(-8), I(1), 0x86, RI(-4)},
      {"-1 >> 33", I(-1), I(33), 0x86, RI(-1)},
      {"256 >> -1 (31)", I(256), I(-1), 0x86, RI(0)},
      {"2 && 3", I(2), I(3), 0x87, RI(1)},
      {"2 && 0", I(2), I(0), 0x87, RI(0)},
      {"0 || -1", I(0), I(-1), 0x88, RI(1)},
      {"0 || 0", I(0), I(0), 0x88, RI(0)},
      {"12 & 10", I(12), I(10), 0x90, RI(8)},
      {"12 | 10", I(12), I(10), 0x91, RI(14)},
      {"12 ^ 10", I(12), I(10), 0x92, RI(6)},
      {"1 == 1.0", I(1), R(1.0f), 0x80, RI(1)},
      {"1.0 == 1", R(1.0f), I(1), 0x80, RI(1)},
      {"\"1\" == 1 silently", S("1"), I(1), 0x80, RI(0)},
      {"\"ab\" == \"ab\"", S("ab"), S("ab"), 0x80, RI(1)},
      {"0.0 == -0.0 by bits", R(0.0f), R(-0.0f), 0x80, RI(0)},
      {"label == label", L(4), L(4), 0x80, RI(1)},
      {"void == void", V(), V(), 0x80, RI(1)},
      {"1 != 2", I(1), I(2), 0x81, RI(1)},
      {"\"a\" != \"a\"", S("a"), S("a"), 0x81, RI(0)},
      {"2 > 1", I(2), I(1), 0x8E, RI(1)},
      {"1 > 1", I(1), I(1), 0x8E, RI(0)},
      {"1 < 1.5", I(1), R(1.5f), 0x8F, RI(1)},
      {"2 >= 2", I(2), I(2), 0x83, RI(1)},
      {"1 >= 2", I(1), I(2), 0x83, RI(0)},
      {"2 <= 1", I(2), I(1), 0x84, RI(0)},
      {"\"abc\" < \"abd\"", S("abc"), S("abd"), 0x8F, RI(1)},
      {"\"b\" > \"abc\"", S("b"), S("abc"), 0x8E, RI(1)},
      {"\"ab\" < \"abc\"", S("ab"), S("abc"), 0x8F, RI(1)},
      {"unsigned bytes", S("\x81\x40"), S("a"), 0x8E, RI(1)},
  };
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    apply({c.l, c.r}, c.opcode);
    expect_top(c.result, c.what);
    EXPECT_TRUE(f.boxes().empty()) << c.what;
  }
}

TEST_F(OperatorTest, RemainderOfRealsByZeroIsNotANumber) {
  apply({R(5.0f), I(0)}, 0x8D);
  ASSERT_EQ(ctx->top, 1);
  EXPECT_EQ(f.stack_value(*ctx, 0)->type, ValueType::Real);
  // NaN has many bit patterns, so isnan is used instead of comparing payloads. An integer
  // remainder by zero is reported; this real one is not.
  EXPECT_TRUE(std::isnan(f.stack_value(*ctx, 0)->real()));
  EXPECT_TRUE(f.boxes().empty());
}

// value_greater returns -1 for such a pair. The > and < operators pass it on, while >= and <= give
// 0, which is what negating a nonzero number yields. Since -1 is nonzero, it counts as true in a
// later && or ||.
TEST_F(OperatorTest, IncomparablePairsWarnAndGoOn) {
  struct Case {
    int opcode;
    std::int32_t result;
    const char* types;
  };
  // The warning names (left, right) for > and <=, (right, left) for < and >=.
  const Case kCases[] = {
      {0x8E, -1, "比較できない「モノ」を比較しました(文字列と整数)"},
      {0x8F, -1, "比較できない「モノ」を比較しました(整数と文字列)"},
      {0x83, 0, "比較できない「モノ」を比較しました(整数と文字列)"},
      {0x84, 0, "比較できない「モノ」を比較しました(文字列と整数)"},
  };
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    apply({S("abc"), I(5)}, c.opcode);
    expect_top(RI(c.result), std::to_string(c.opcode));
    EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error("比較演算エラー", c.types)});
    EXPECT_EQ(ctx->state, 0);
  }
}

// Both operands are consumed although no result is pushed. Operand order counts: a label plus a
// difference works, but a difference plus a label is refused, and so is a label minus an integer.
TEST_F(OperatorTest, TypeErrorsPushNothing) {
  struct Case {
    Arg l, r;
    int opcode;
    Report report;
  };
  const std::string types = sjis("演算できない型です(文字列と整数)");
  const Case kCases[] = {
      {S("a"), I(1), 0x85, error("演算(<<)エラー", types)},
      {S("a"), I(1), 0x86, error("演算(>>)エラー", types)},
      {S("a"), I(1), 0x87, error("演算(&&)エラー", types)},
      {S("a"), I(1), 0x88, error("演算(||)エラー", types)},
      {S("a"), I(1), 0x90, error("演算(&)エラー", types)},
      {S("a"), I(1), 0x91, error("演算(|)エラー", types)},
      {S("a"), I(1), 0x92, error("演算(^)エラー", types)},
      {I(1), R(1.0f), 0x85, error("演算(<<)エラー", "演算できない型です(整数と小数)")},
      {S("a"), I(1), 0x89, error("演算(+)エラー", types)},
      {{ValueType::LabelDiff, 1, {}}, L(1), 0x89, error("演算(+)エラー", "演算できない型です(ラベル差分とラベルオフセット)")},
      {L(9), I(1), 0x8A, error("演算(-)エラー", "演算できない型です(ラベルオフセットと整数)")},
      {S("a"), I(1), 0x8B, error("演算(*)エラー", types)},
      {S("a"), I(1), 0x8D, error("演算(%)エラー", types)},
  };
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    apply({c.l, c.r}, c.opcode);
    EXPECT_EQ(ctx->top, 0) << c.opcode;
    EXPECT_EQ(reports(f.boxes()), std::vector<Report>{c.report});
    EXPECT_EQ(ctx->state, 1);
  }
}

// The pushed zero is an integer even for /, whose normal result is a real, and / reports under the
// same caption as \. The divisor is tested after conversion, so the string "0" counts as zero.
TEST_F(OperatorTest, DivisionByZeroReportsAndPushesZero) {
  struct Case {
    Arg l, r;
    int opcode;
    const char* name;
  };
  const Case kCases[] = {
      {I(1), I(0), 0x9D, "０除算エラー(\\)"},
      {I(1), R(0.5f), 0x9D, "０除算エラー(\\)"},  // 0.5 is 0 as an integer
      {I(1), I(0), 0x8C, "０除算エラー(\\)"},
      {R(1.0f), S("0"), 0x8C, "０除算エラー(\\)"},
      {I(1), I(0), 0x8D, "０除算エラー(%)"},
  };
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    apply({c.l, c.r}, c.opcode);
    expect_top(RI(0), c.name);
    EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error(c.name, "除数が０です")});
  }
  EXPECT_EQ(sjis("０除算エラー(\\)"), "\x82\x4f\x8f\x9c\x8e\x5a\x83\x47\x83\x89\x81\x5b(\\)");
}

TEST_F(OperatorTest, UnaryMinus) {
  struct Case {
    Arg a;
    Result r;
  };
  // Payloads are compared, so 0.0 must become -0.0 with its sign bit set; computing 0 - x would
  // give +0.0 and fail. INT32_MIN has no positive counterpart and wraps to itself.
  const Case kCases[] = {{I(5), RI(-5)}, {I(INT32_MIN), RI(INT32_MIN)}, {R(1.5f), RR(-1.5f)}, {R(0.0f), RR(-0.0f)}};
  for (const Case& c : kCases) {
    apply({c.a}, 0x98);
    expect_top(c.r, "minus");
  }
  apply({S("a")}, 0x98);
  EXPECT_EQ(ctx->top, 0);
  EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error("演算(minus)エラー", "演算できない型です")});
}

TEST_F(OperatorTest, UnknownOperators) {
  for (const int opcode : {0x9E, 0xA5, 0xBF}) {
    f.platform.dialogs().clear();
    apply({I(1), I(2)}, opcode);
    // Unlike a type error, an unknown opcode leaves both operands on the stack.
    EXPECT_EQ(ctx->top, 2);
    EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error("演算エラー", "不明な演算子です")});
  }
}

TEST_F(OperatorTest, OperatorsWithoutAnEffectTouchNothing) {
  for (const int opcode : {0x82, 0x93, 0x94, 0x96}) {
    apply({I(1), I(2)}, opcode);
    EXPECT_EQ(ctx->top, 2) << opcode;
    EXPECT_EQ(ctx->state, 0);
  }
  EXPECT_TRUE(f.boxes().empty());
}

// The pop that finds nothing makes the report; the addition then pushes an entry holding no value
// and adds no type error of its own. The stack depth is therefore the same as after a working
// addition.
TEST_F(OperatorTest, MissingOperandGivesAnEmptyResultAfterTheOneReport) {
  apply({I(1)}, 0x89);
  ASSERT_EQ(ctx->top, 1);
  EXPECT_EQ(ctx->stack[0], kNoValue);
  EXPECT_EQ(reports(f.boxes()), (std::vector<Report>{{"ngetvar in -1(0:test)", sjis("パラメータがたりません")}}));
}

TEST_F(OperatorTest, OperandsAreReleasedAfterTheResult) {
  apply({I(1), I(2)}, 0x89);
  // Entries 0 and 1 held the operands, 2 the result; the operands are free again.
  EXPECT_EQ(ctx->stack[0], 2);
  EXPECT_FALSE(f.machine.pool().in_use(0));
  EXPECT_FALSE(f.machine.pool().in_use(1));
}

TEST(ComparisonPrimitives, UsableOnTheirOwn) {
  VmFixture f;
  auto ctx = f.task(Bytecode().call_command(kNop));
  const ValueHandle a = make_string(f.machine, "x"), b = make_string(f.machine, "x");
  const ValueHandle n = alloc_value(f.machine);
  f.machine.pool()[n] = Value::of_integer(3);
  // values_equal gets just the pool and has no task to report to. value_greater takes the context,
  // and its string-against-integer comparison makes the one dialog counted below.
  EXPECT_EQ(values_equal(f.machine.pool(), a, b), 1);
  EXPECT_EQ(values_equal(f.machine.pool(), a, n), 0);
  EXPECT_EQ(value_greater(*ctx, n, n), 0);
  EXPECT_EQ(value_greater(*ctx, a, n), -1);
  EXPECT_EQ(f.boxes().size(), 1u);
  const std::optional<ValueHandle> sum = add_values(*ctx, n, n);
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(f.machine.pool()[*sum].integer(), 6);
  EXPECT_FALSE(subtract_values(*ctx, a, n).has_value());
}

// --- Statements -----------------------------------------------------------------------

struct StatementTest : ::testing::Test {
  VmFixture f;
  std::unique_ptr<ScriptContext> ctx;
  void run(Bytecode code) {
    // The stopping command is appended here, so the tests using this helper pass bare statements.
    ctx = f.task(code.call_command(kNop));
    run_task(*ctx);
  }
  const Value* x() { return f.variable_value(*ctx, 1); }
};

TEST_F(StatementTest, EndOfStatementWarnsAboutLeftoversAndClearsThem) {
  struct Case {
    int pushes;
    const char* warning;
  };
  // Two or more leftovers share one message. Both warnings clear the stack and let the task run
  // on, so a leftover cannot become an operand of the next statement.
  const Case kCases[] = {{0, nullptr}, {1, "帰り値を代入していません"}, {2, "文中でパラメータがスタック中に２個以上残りました"},
                         {3, "文中でパラメータがスタック中に２個以上残りました"}};
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    Bytecode code;
    for (int i = 0; i < c.pushes; ++i) code.push_int(i);
    run(code.end_statement());
    EXPECT_EQ(ctx->top, 0);
    if (c.warning) EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error("警告", c.warning)});
    else EXPECT_TRUE(f.boxes().empty());
    EXPECT_EQ(ctx->state, 0);
  }
}

TEST_F(StatementTest, EndOfStatementCountsOnlyTheCurrentFrame) {
  Bytecode code;
  const auto sub = code.label();
  // The caller leaves 1 and 2 on the stack. Inside the subroutine one value, 3, belongs to the
  // current frame, so the single-leftover warning appears and 1 and 2 survive. Counting the whole
  // stack would give the other message and lose the caller's values.
  code.push_int(1).push_int(2).call_sub(sub);
  code.bind(sub).push_int(3).end_statement().call_command(kNop);
  ctx = f.task(code);
  run_task(*ctx);  // the call, then the subroutine up to its command
  EXPECT_EQ(ctx->top, 2);
  EXPECT_EQ(reports(f.boxes()),
            (std::vector<Report>{{sjis("警告") + " in -1(7:test)", sjis("帰り値を代入していません")}}));
}

TEST_F(StatementTest, CommandResultThatNothingConsumesIsAnUnassignedReturnValue) {
  // The first run ends at the command, whose result stays on the stack. The second starts at
  // offset 3, just past the call, and meets the end of statement there, hence the 3 in the
  // caption.
  ctx = f.task(Bytecode().call_command(kPush7).end_statement().call_command(kNop));
  run_task(*ctx);
  run_task(*ctx);
  EXPECT_EQ(ctx->top, 0);
  EXPECT_EQ(f.boxes().at(0).text, sjis("帰り値を代入していません"));
  EXPECT_EQ(f.boxes().at(0).caption, sjis("警告") + " in -1(3:test)");
}

TEST_F(StatementTest, AssignmentStoresAndReplaces) {
  run(Bytecode().set(1, 5).set(1, 6));
  EXPECT_EQ(x()->integer(), 6);
  EXPECT_EQ(ctx->top, 0);
  // The old value and the references went back to the pool: only the variable's value is
  // in use.
  int in_use = 0;
  for (ValueHandle h = 0; h < f.machine.pool().size(); ++h) in_use += f.machine.pool().in_use(h);
  EXPECT_EQ(in_use, 1);
}

TEST_F(StatementTest, AssignmentToAnUnsetVariableStoresAndCompoundDoesNothing) {
  // The four operators ++, +=, -- and -= meet a variable that push_var has created but nothing has
  // filled. They leave it without a value and raise no report, and they still take their operands
  // off the stack.
  run(Bytecode().push_var(1).op(0x9B).push_var(1).push_int(1).op(0x99).push_var(1).op(0x9C).push_var(1).push_int(1).op(0x9A));
  ASSERT_TRUE(f.machine.variables().find(ctx->locals.lookup(1)));
  EXPECT_EQ(x(), nullptr);
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(ctx->top, 0);
  run(Bytecode().push_var(1).op(0x9B).set(1, 1));
  EXPECT_EQ(x()->integer(), 1);
}

TEST_F(StatementTest, AssignmentToSomethingElseIsAnError) {
  run(Bytecode().push_int(1).push_int(2).assign());
  const std::vector<Report> expected = {error("ngetbody", "変数名ではありません"),
                                        error("代入エラー", "代入先が変数になっていません")};
  EXPECT_EQ(reports(f.boxes()), expected);
  EXPECT_EQ(ctx->top, 0);
  EXPECT_EQ(f.machine.pool().free_list()[0], 1);  // the value was released
}

TEST_F(StatementTest, ArrayElementAssignment) {
  // The index is pushed before the reference, and the value last. The array is sized between
  // making the task and running it, because the variable is looked up through the context.
  ctx = f.task(Bytecode().push_int(2).push_var(1).push_int(9).assign().call_command(kNop));
  ASSERT_TRUE(resize_variable(*ctx, get_variable(*ctx, 1), 3, 0));
  run_task(*ctx);
  EXPECT_EQ(f.variable_value(*ctx, 1, 2)->integer(), 9);
  EXPECT_TRUE(f.boxes().empty());
  // An index out of range is no slot: the assignment error, nothing stored.
  auto out = f.task(Bytecode().push_int(3).push_var(1).push_int(9).assign().call_command(kNop));
  ASSERT_TRUE(resize_variable(*out, get_variable(*out, 1), 3, 0));
  run_task(*out);
  EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error("代入エラー", "代入先が変数になっていません")});
  EXPECT_EQ(out->top, 0);
}

TEST_F(StatementTest, CompoundAssignmentsAndSteps) {
  struct Case {
    const char* what;
    Bytecode code;
    Result result;
  };
  // The stored type follows that of addition: an integer variable turns real after += 0.5, and a
  // step on 1.5 adds 1 and stays real.
  const Case kCases[] = {
      {"x += 2", Bytecode().set(1, 5).push_var(1).push_int(2).op(0x99), RI(7)},
      {"x -= 2", Bytecode().set(1, 5).push_var(1).push_int(2).op(0x9A), RI(3)},
      {"x += 0.5", Bytecode().set(1, 5).push_var(1).push_real(0.5f).op(0x99), RR(5.5f)},
      {"x++", Bytecode().set(1, 5).push_var(1).op(0x9B), RI(6)},
      {"x--", Bytecode().set(1, 5).push_var(1).op(0x9C), RI(4)},
      {"real x++", Bytecode().push_var(1).push_real(1.5f).assign().push_var(1).op(0x9B), RR(2.5f)},
      {"INT_MAX++ wraps", Bytecode().set(1, INT32_MAX).push_var(1).op(0x9B), RI(INT32_MIN)},
  };
  for (const Case& c : kCases) {
    run(c.code);
    ASSERT_NE(x(), nullptr) << c.what;
    EXPECT_EQ(x()->type, c.result.type) << c.what;
    EXPECT_EQ(x()->payload, c.result.payload) << c.what;
    EXPECT_EQ(ctx->top, 0) << c.what;
  }
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(StatementTest, CompoundAssignmentOnStrings) {
  Bytecode code;
  const auto a = code.label(), b = code.label();
  code.push_var(1).push_string(a).assign().push_var(1).push_string(b).op(0x99).call_command(kNop);
  code.bind(a).record("ab").bind(b).record("cd");
  ctx = f.task(code);
  run_task(*ctx);
  EXPECT_EQ(f.machine.pool().text(f.machine.variables().find(ctx->locals.lookup(1))->slots[0]), "abcd");
}

TEST_F(StatementTest, CompoundAndStepErrors) {
  struct Case {
    int opcode;
    const char* name;
  };
  const Case kCases[] = {{0x99, "演算(+=)エラー"}, {0x9A, "演算(-=)エラー"}, {0x9B, "演算(++)エラー"}, {0x9C, "演算(--)エラー"}};
  for (const Case& c : kCases) {
    f.platform.dialogs().clear();
    Bytecode code;
    const auto s = code.label();
    code.push_var(1).push_string(s).assign().push_var(1);
    // The steps take just the reference; a pushed 1 would be left over and break the empty-stack
    // check below.
    if (c.opcode == 0x99 || c.opcode == 0x9A) code.push_int(1);
    code.op(c.opcode).call_command(kNop).bind(s).record("str");
    ctx = f.task(code);
    run_task(*ctx);
    EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error(c.name, "演算できない型です")});
    // The failed operation must leave the old value in place, since the variable is still usable
    // afterwards.
    EXPECT_EQ(f.machine.pool().text(f.machine.variables().find(ctx->locals.lookup(1))->slots[0]), "str");
    EXPECT_EQ(ctx->top, 0);
  }
}

}  // namespace
}  // namespace kobu::vm::testing

/*
 * Runs the built-in functions by command number inside small bytecode programs and checks what
 * they leave behind: a stack value, variables, report boxes or calls to the host. Plain
 * argument-and-result checks are tables that run_cases feeds through a new FunctionCall per row,
 * so no machine state carries from one row to the next. Tests that need assignments, arrays or
 * several calls in a row build their own Bytecode, run the task to its end and then read the
 * variables. String records follow the kEnd command, out of the path of execution.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "tests/vm/script_args.h"
#include "tests/vm/vm_fixture.h"
#include "vm/host_services.h"
#include "vm/random_numbers.h"
#include "vm/script_reports.h"

namespace kobu::vm::testing {
namespace {


// What the call leaves on the stack: one value, or nothing.
struct Result {
  enum Kind { Nothing, Value } kind = Nothing;
  ValueType type = ValueType::Void;
  // Holds an integer's value or a real's bit pattern. For strings it stays 0 and is not compared,
  // since the expected characters are in text.
  std::uint32_t payload = 0;
  std::string text;
};
Result RI(std::int32_t v) { return {Result::Value, ValueType::Integer, static_cast<std::uint32_t>(v), {}}; }
// Storing the bits makes the later comparison exact: there is no tolerance, and 0.0 differs from
// -0.0.
Result RR(float v) { return {Result::Value, ValueType::Real, std::bit_cast<std::uint32_t>(v), {}}; }
Result RS(std::string text) { return {Result::Value, ValueType::String, 0, std::move(text)}; }
const Result kNothing{};

// Lets a table give an irrational result as the exact float expected, such as 0x40490FDB for pi,
// without relying on a decimal literal.
float bits(std::uint32_t b) { return std::bit_cast<float>(b); }

// One call on a machine of its own. Members are destroyed in reverse order, so ctx goes before the
// fixture whose task() made it; keep f declared first.
struct FunctionCall {
  VmFixture f;
  std::unique_ptr<ScriptContext> ctx;
  std::int32_t at = 0;  // the stored position while the function runs

  // Pushes the arguments in source order, calls the function and ends the task.
  void call(std::int32_t number, const std::vector<Arg>& args) {
    Bytecode code;
    for (const Arg& a : args) push_arg(code, a);
    code.call_command(number);
    // Taken between the two commands because reports give the position after the call instruction,
    // not its start. Number 128 is encoded as two bytes, 0x25 0x80, so the position lies just past
    // them.
    at = code.offset();
    // The text records must come after kEnd, or the machine would run into their bytes as if they
    // were instructions.
    code.call_command(kEnd).place_texts();
    ctx = f.task(code);
    VmFixture::run(*ctx);
  }

  // The one value left, as a Result; Nothing when the stack is empty.
  void expect_result(const Result& want, const std::string& what) {
    if (want.kind == Result::Nothing) {
      EXPECT_EQ(ctx->top, 0) << what;
      return;
    }
    // A failed ASSERT leaves just this function, which keeps the reads below off a missing entry;
    // run_cases still goes on to its box check and the next row.
    ASSERT_EQ(ctx->top, 1) << what;
    const Value* v = f.stack_value(*ctx, 0);
    ASSERT_NE(v, nullptr) << what;
    EXPECT_EQ(v->type, want.type) << what;
    // The stack entry of a string indexes the pool. The stored length counts the terminating NUL,
    // so "ab" is expected as three bytes, and comparing by length also notices a NUL in the wrong
    // place.
    if (want.type == ValueType::String) {
      const ScriptString& s = f.machine.pool().string(ctx->stack[0]);
      EXPECT_EQ(std::string(s.data.get(), static_cast<std::size_t>(s.length)), want.text + '\0') << what;
    } else {
      // The float after the message helps to read a failed real; for an integer row it is merely
      // the same bits seen as a float.
      EXPECT_EQ(v->payload, want.payload) << what << " " << std::bit_cast<float>(v->payload);
    }
  }

  // Builds the expected box, title first and then message. It reads at, so call() must have run
  // before it. The source text is converted with sjis() because the reports are compared in that
  // encoding.
  Report error(const char* name, const char* text) const {
    return {sjis(name) + " in -1(" + std::to_string(at) + ":test)", sjis(text)};
  }
};

// A row without error_name demands that no box appears. A row with one must also set error_text,
// because both pointers go to error().
struct Case {
  const char* what;
  std::int32_t number;
  std::vector<Arg> args;
  Result result;
  const char* error_name = nullptr;
  const char* error_text = nullptr;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    FunctionCall t;
    t.call(c.number, c.args);
    t.expect_result(c.result, c.what);
    // The streamed message is evaluated just when the expectation fails, so at(0) is not reached
    // while the list of boxes is empty.
    if (c.error_name) EXPECT_EQ(reports(t.f.boxes()), std::vector<Report>{t.error(c.error_name, c.error_text)}) << c.what;
    else EXPECT_TRUE(t.f.boxes().empty()) << c.what << " " << reports(t.f.boxes()).at(0);
  }
}

// --- Arithmetic and mathematics ---------------------------------------------------------------

TEST(BuiltinFunctions, AbsAndSgn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The result keeps the argument's type: integers give integers and reals give reals. The
  // magnitude of INT32_MIN does not fit in 32 bits, so abs hands back the same value. NaN is
  // neither above nor below zero, and its sign is expected as 0.0. A string is reported and leaves
  // the stack empty, even when it looks like a number.
  run_cases({
      {"abs -5", 128, {I(-5)}, RI(5)},
      {"abs min", 128, {I(INT32_MIN)}, RI(INT32_MIN)},
      {"abs -2.5", 128, {R(-2.5f)}, RR(2.5f)},
      {"abs string", 128, {S("1")}, kNothing, "abs", "引数が数値ではありません"},
      {"sgn -7", 129, {I(-7)}, RI(-1)},
      {"sgn 0", 129, {I(0)}, RI(0)},
      {"sgn 9", 129, {I(9)}, RI(1)},
      {"sgn -0.5", 129, {R(-0.5f)}, RR(-1.0f)},
      {"sgn 0.0", 129, {R(0.0f)}, RR(0.0f)},
      {"sgn NaN", 129, {R(nan)}, RR(0.0f)},
      {"sgn 3.0", 129, {R(3.0f)}, RR(1.0f)},
      {"sgn string", 129, {S("1")}, kNothing, "sgn", "引数が数値ではありません"},
  });
}

TEST(BuiltinFunctions, RoundingAndMathematics) {
  // Halves round upwards, not away from zero: floor(x + 0.5) takes 2.5 to 3 and -2.5 to -2. These
  // three return integers, and a value beyond 32 bits such as 3e9 becomes INT32_MIN. Strings are
  // converted first, so "7.5" rounds to 8. The mathematical functions return reals, accept
  // integers as well, and are compared bit for bit.
  run_cases({
      {"ceil 2.1", 130, {R(2.1f)}, RI(3)},
      {"ceil -2.1", 130, {R(-2.1f)}, RI(-2)},
      {"floor 2.9", 131, {R(2.9f)}, RI(2)},
      {"floor -2.1", 131, {R(-2.1f)}, RI(-3)},
      {"round 2.5", 132, {R(2.5f)}, RI(3)},
      {"round -2.5", 132, {R(-2.5f)}, RI(-2)},
      {"round 2.4", 132, {R(2.4f)}, RI(2)},
      {"round of a string", 132, {S("7.5")}, RI(8)},
      {"ceil beyond 32 bits", 130, {R(3e9f)}, RI(INT32_MIN)},
      {"sqrt 2", 133, {R(2.0f)}, RR(bits(0x3FB504F3))},
      {"sin 0", 134, {R(0.0f)}, RR(0.0f)},
      {"cos 0", 135, {I(0)}, RR(1.0f)},
      {"tan 0", 136, {R(0.0f)}, RR(0.0f)},
      {"asin 1", 137, {R(1.0f)}, RR(bits(0x3FC90FDB))},
      {"acos 1", 138, {R(1.0f)}, RR(0.0f)},
      {"atan 1", 139, {R(1.0f)}, RR(bits(0x3F490FDB))},
      {"atan2 1 0", 140, {R(1.0f), R(0.0f)}, RR(bits(0x3FC90FDB))},  // pi / 2
      {"atan2 0 -1", 140, {R(0.0f), I(-1)}, RR(bits(0x40490FDB))},
      {"exp 0", 141, {R(0.0f)}, RR(1.0f)},
      {"log 1", 142, {R(1.0f)}, RR(0.0f)},
      {"pimul 2", 143, {R(2.0f)}, RR(bits(0x40C90FDB))},
      {"pow 2 10", 150, {R(2.0f), I(10)}, RR(1024.0f)},
      {"pow 9 0.5", 150, {I(9), R(0.5f)}, RR(3.0f)},
  });
}

TEST(BuiltinFunctions, WithinColourAndTheIgnoringFunctions) {
  // The within rows fit two strict comparisons, |dx| < 4 and |dy| < 5: the offsets 3 and 4 pass,
  // while dx = 4 fails. For rgb each part is clamped to 0-255 before packing with red highest, so
  // 300, -4, 16 become FF, 00, 10. The last functions discard their arguments: zero3 leaves one
  // integer 0 in place of three values, and the nops leave an empty stack.
  run_cases({
      {"within", 149, {I(0), I(0), I(3), I(4), I(4), I(5)}, RI(1)},
      {"within at the limit", 149, {I(0), I(0), I(4), I(0), I(4), I(5)}, RI(0)},
      {"within far apart", 149, {I(INT32_MIN), I(0), I(INT32_MAX), I(0), I(1), I(1)}, RI(0)},
      {"rgb clamped", 159, {I(300), I(-4), I(16)}, RI(0xFF0010)},
      {"rgb", 159, {I(1), I(2), I(3)}, RI(0x010203)},
      {"zero3", 160, {I(5), I(6), I(7)}, RI(0)},
      {"nop6", 161, {I(1), I(2), I(3), I(4), I(5), I(6)}, kNothing},
      {"nop3", 162, {I(1), I(2), I(3)}, kNothing},
  });
}

TEST(BuiltinFunctions, ResultEntryIsTakenBeforeTheArgumentIsPopped) {
  for (const std::int32_t number : {130, 133, 143, 145}) {
    // The machine has room for one value, and the pushed 2.5 occupies it. Were the argument popped
    // first, its entry could be reused and the call would succeed; instead the result gets
    // kNoValue, the argument stays below it and the warning appears.
    VmFixture f(1);
    auto ctx = f.task(Bytecode().push_real(2.5f).call_command(number).call_command(kEnd));
    VmFixture::run(*ctx);
    ASSERT_EQ(ctx->top, 2) << number;
    EXPECT_EQ(f.stack_value(*ctx, 0)->real(), 2.5f) << number;  // the argument stays
    EXPECT_EQ(ctx->stack[1], kNoValue) << number;
    EXPECT_EQ(reports(f.boxes()), (std::vector<Report>{{sjis("システムの警告"), sjis("変数使用数が最大値を超えました")}}));
  }
}

// --- Random numbers -----------------------------------------------------------------------------

TEST(BuiltinRandom, TheCLibrarySequence) {
  // A generator that was not seeded must give the same numbers as seed 1, and seeding again must
  // restart the sequence instead of continuing it.
  CrtRandom r;
  const std::int32_t kSeedOne[] = {41, 18467, 6334, 26500, 19169};
  for (const std::int32_t v : kSeedOne) EXPECT_EQ(r.next(), v);
  r.seed(1);
  for (const std::int32_t v : kSeedOne) EXPECT_EQ(r.next(), v);
  r.seed(0);
  EXPECT_EQ(r.next(), 38);
  r.seed(0xFFFFFFFF);  // a seed of -1
  EXPECT_EQ(r.next(), 35);
}

TEST(BuiltinRandom, SeededRealsAndIntegers) {
  VmFixture f;
  Bytecode code;
  // frnd(32768) is the next raw number itself; the machine starts with seed 1.
  code.push_var(1).push_real(32768.0f).call_command(145).assign();
  // Seeding with 7 and then 1 shows that the latest seed decides: variable 2 must get 41 again,
  // although a number was already drawn above.
  code.push_int(7).call_command(144);
  code.push_int(1).call_command(144);
  // The variable is pushed before the call so that it lies under the result when assign() takes
  // both.
  for (std::int32_t id = 2; id <= 6; ++id) code.push_var(id).push_real(32768.0f).call_command(145).assign();
  code.push_int(1).call_command(144);
  // One rnd call uses two draws, the first as the high part: 41 * 32768 + 18467 = 1361955, which
  // leaves 55.
  code.push_var(7).push_int(100).call_command(146).assign();  // (41 * 32768 + 18467) % 100
  code.push_var(8).push_real(1.0f).call_command(145).assign();  // 6334 / 32768
  code.push_var(9).push_int(1).call_command(146).assign();
  code.push_var(10).push_int(0).call_command(146).assign();
  code.push_var(11).push_int(-5).call_command(146).assign();
  code.push_var(12).push_real(32768.0f).call_command(145).assign();  // 0 and -5 drew nothing
  code.call_command(kEnd);
  auto ctx = f.task(code);
  VmFixture::run(*ctx);
  EXPECT_EQ(f.variable_value(*ctx, 1)->real(), 41.0f);
  // Raw numbers below 32768 fit a float's 24-bit significand, so they can be compared for
  // equality. Dividing by a power of two, as for variable 8, is exact as well.
  const float kSeedOne[] = {41, 18467, 6334, 26500, 19169};
  for (std::int32_t k = 0; k < 5; ++k) EXPECT_EQ(f.variable_value(*ctx, 2 + k)->real(), kSeedOne[k]) << k;
  EXPECT_EQ(f.variable_value(*ctx, 7)->integer(), 55);
  EXPECT_EQ(f.variable_value(*ctx, 8)->real(), 6334.0f / 32768.0f);
  EXPECT_EQ(f.variable_value(*ctx, 9)->integer(), 0);
  EXPECT_EQ(f.variable_value(*ctx, 10)->integer(), 0);
  EXPECT_EQ(f.variable_value(*ctx, 11)->integer(), 0);
  // rnd(1) drew 26500 and 19169; rnd(0) and rnd(-5) drew nothing.
  EXPECT_EQ(f.variable_value(*ctx, 12)->real(), 15724.0f);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(BuiltinRandom, RndTakesOnlyIntegers) {
  // Even 2.0, a whole number, is refused rather than converted.
  run_cases({
      {"rnd of a real", 146, {R(2.0f)}, kNothing, "rnd", "引数が整数になっていません"},
      {"rnd of a string", 146, {S("5")}, kNothing, "rnd", "引数が整数になっていません"},
  });
}

// --- Strings ----------------------------------------------------------------------------------

TEST(BuiltinStrings, AscAndStrlen) {
  // Position 3 of "abc" is its NUL, and positions outside the stored bytes give 0 without a
  // report. Bytes are read unsigned, so 0x82 is 130 and not -126. strlen leaves the NUL out of its
  // count.
  run_cases({
      {"asc 1", 147, {S("abc"), I(1)}, RI('b')},
      {"asc of the NUL", 147, {S("abc"), I(3)}, RI(0)},
      {"asc past the end", 147, {S("abc"), I(4)}, RI(0)},
      {"asc negative", 147, {S("abc"), I(-1)}, RI(0)},
      {"asc unsigned", 147, {S("\x82\xA0"), I(0)}, RI(0x82)},
      {"asc of an integer", 147, {I(5), I(0)}, kNothing, "asc", "引数が文字列になっていません"},
      {"strlen", 151, {S("abc")}, RI(3)},
      {"strlen empty", 151, {S("")}, RI(0)},
      {"strlen of an integer", 151, {I(3)}, kNothing, "strlen", "引数が文字列になっていません"},
  });
}

TEST(BuiltinStrings, LeftsAndRights) {
  // A negative count says how many bytes to drop: -2 on five bytes keeps 3, from the left for
  // lefts and from the right for rights. Results are limited to the range from empty to the whole
  // string, INT32_MIN included. With a string as second argument, lefts returns what precedes the
  // first match and rights what follows it, so "bc" in "abcdebc" gives "debc". A missing pattern
  // yields the integer 0, not a string.
  run_cases({
      {"lefts 2", 152, {S("abcde"), I(2)}, RS("ab")},
      {"lefts -2", 152, {S("abcde"), I(-2)}, RS("abc")},
      {"lefts 10", 152, {S("abcde"), I(10)}, RS("abcde")},
      {"lefts -10", 152, {S("abcde"), I(-10)}, RS("")},
      {"lefts min", 152, {S("abcde"), I(INT32_MIN)}, RS("")},
      {"lefts pattern", 152, {S("abcdecd"), S("cd")}, RS("ab")},
      {"lefts no pattern", 152, {S("abcde"), S("xy")}, RI(0)},
      {"lefts empty pattern", 152, {S("abcde"), S("")}, RS("")},
      {"lefts real", 152, {S("abcde"), R(1.0f)}, kNothing, "lefts", "位置指定パラメータが異常です"},
      {"lefts of an integer", 152, {I(3), I(2)}, kNothing, "lefts", "書き込みデータが文字列でないです"},
      {"rights 2", 153, {S("abcde"), I(2)}, RS("de")},
      {"rights -2", 153, {S("abcde"), I(-2)}, RS("cde")},
      {"rights 10", 153, {S("abcde"), I(10)}, RS("abcde")},
      {"rights -10", 153, {S("abcde"), I(-10)}, RS("")},
      {"rights pattern", 153, {S("abcdebc"), S("bc")}, RS("debc")},
      {"rights no pattern", 153, {S("abcde"), S("xy")}, RI(0)},
      {"rights real", 153, {S("abcde"), R(1.0f)}, kNothing, "rights", "位置指定パラメータが異常です"},
      {"rights of a real", 153, {R(3.0f), I(2)}, kNothing, "rights", "書き込みデータが文字列でないです"},
  });
}

TEST(BuiltinStrings, StrstrNeverMatchesOnATrailByte) {
  const std::string a = sjis("ア");  // 0x83 0x41: its trail byte is "A"
  ASSERT_EQ(a, "\x83\x41");
  // A plain byte search would find "A" at offset 1, inside the double-byte character. The search
  // has to step over whole characters, yet the result is still a byte offset: in the character
  // followed by "A", the match is at 2, not 1.
  run_cases({
      {"strstr", 164, {S("abcabc"), S("ca")}, RI(2)},
      {"strstr none", 164, {S("abc"), S("x")}, RI(-1)},
      {"strstr empty", 164, {S("abc"), S("")}, RI(0)},
      {"strstr trail byte", 164, {S(a), S("A")}, RI(-1)},
      {"strstr after the character", 164, {S(a + "A"), S("A")}, RI(2)},
      {"strstr the character", 164, {S("x" + a), S(a)}, RI(1)},
      {"strstr of an integer", 164, {I(1), S("a")}, kNothing, "strstr", "比較データが文字列でないです"},
      {"strstr for an integer", 164, {S("1"), I(1)}, kNothing, "strstr", "比較データが文字列でないです"},
  });
}

TEST(BuiltinStrings, Mids) {
  // A negative start still uses up the count: start -2 with count 3 covers positions -2, -1 and 0,
  // so just "a" is left. With INT32_MAX as count, start + count exceeds 32 bits, and the rest of
  // the string is still expected.
  run_cases({
      {"mids 2 10", 166, {S("abcdef"), I(2), I(10)}, RS("cdef")},
      {"mids 2 -1", 166, {S("abcdef"), I(2), I(-1)}, RS("")},
      {"mids 1 3", 166, {S("abcdef"), I(1), I(3)}, RS("bcd")},
      {"mids at the end", 166, {S("abcdef"), I(6), I(1)}, RS("")},
      {"mids past the end", 166, {S("abcdef"), I(10), I(2)}, RS("")},
      {"mids negative start", 166, {S("abcdef"), I(-2), I(3)}, RS("a")},
      {"mids huge count", 166, {S("abcdef"), I(2), I(INT32_MAX)}, RS("cdef")},
      {"mids of an integer", 166, {I(4), I(0), I(1)}, kNothing, "mids", "書き込みデータが文字列でないです"},
  });
}

TEST(BuiltinStrings, CharacterOfACode) {
  // The low 16 bits count. A nonzero high byte gives two bytes, high one first, so 0x141 becomes
  // 01 41, while 0x10041 reduces to 0x41 and gives one. The literal "\x01" "A" is split because a
  // hex escape would otherwise take in the A as another digit.
  run_cases({
      {"double-byte", 156, {I(0x82A0)}, RS("\x82\xA0")},
      {"A", 156, {I(65)}, RS("A")},
      {"0", 156, {I(0)}, RS("")},
      {"high byte 1", 156, {I(0x141)}, RS("\x01" "A")},
      {"bits above 15 ignored", 156, {I(0x10041)}, RS("A")},
  });
}

struct MidWrite {
  VmFixture f;
  std::unique_ptr<ScriptContext> ctx;
  std::int32_t at = 0;

  // Variable 1 holds abcdef, variable 2 a copy of it, variable 3 the integer 4, variable 4
  // an array of 2 empty elements; then mid(var, position, byte).
  void write(std::int32_t id, std::int32_t position, std::int32_t byte) {
    Bytecode b;
    const auto rec = b.label();
    b.push_var(1).push_string(rec).assign().push_var(2).push_var(1).assign().set(3, 4);
    b.push_var(4).push_int(2).call_command(33);
    // An array element is addressed by pushing its index before the variable; the scalars have
    // none.
    if (id == 4) b.push_int(0);  // the element's index
    b.push_var(id).push_int(position).push_int(byte).call_command(148);
    at = b.offset();
    b.call_command(kEnd).bind(rec).record("abcdef");
    ctx = f.task(b);
    VmFixture::run(*ctx);
  }
  std::string bytes(std::int32_t id) {
    // Reads the variable's first slot and copies by the stored length, so NULs inside or at the
    // end stay visible, unlike with pool().text().
    const ScriptString& s = f.machine.pool().string(f.machine.variables().find(ctx->locals.lookup(id))->slots[0]);
    return std::string(s.data.get(), static_cast<std::size_t>(s.length));
  }
};

TEST(BuiltinMid, WritesOneByteInPlaceUpToTheTerminatingNul) {
  MidWrite t;
  t.write(1, 2, 0);
  // The explicit length 7 is needed, since a string built from the bare literal would end at the
  // first NUL. The bytes behind the written NUL must still be there, although text() now stops at
  // "ab".
  EXPECT_EQ(t.bytes(1), std::string("ab\0def\0", 7));
  EXPECT_EQ(t.f.machine.pool().text(t.f.machine.variables().find(t.ctx->locals.lookup(1))->slots[0]), "ab");
  EXPECT_EQ(t.bytes(2), std::string("abcdef\0", 7));  // the copy keeps its own bytes
  EXPECT_TRUE(t.f.boxes().empty());
}

TEST(BuiltinMid, PositionsAndTargets) {
  struct Case {
    std::int32_t id, position, byte;
    const char* text;  // the variable afterwards, or the report
    bool reported;
  };
  // abcdef is stored as seven bytes with its NUL, so 6 is the last position accepted and 7 the
  // first refused.
  const Case kCases[] = {
      {1, 6, 'x' + 0x100, "abcdefx", false},  // the NUL may go; the low byte is written
      {1, 7, 'x', "書き込み文字列の長さが足りません", true},
      {1, -1, 'x', "書き込み文字列の長さが足りません", true},
      {3, 0, 'x', "書き込みデータが文字列でないです", true},
      {4, 0, 'x', "書き込みデータが文字列でないです", true},  // an empty element
  };
  for (const Case& c : kCases) {
    MidWrite t;
    t.write(c.id, c.position, c.byte);
    if (c.reported) {
      EXPECT_EQ(reports(t.f.boxes()),
                (std::vector<Report>{{"mid in -1(" + std::to_string(t.at) + ":test)", sjis(c.text)}}))
          << c.position;
      // A refused write must leave variable 1 untouched, whichever variable was the target.
      EXPECT_EQ(t.bytes(1), std::string("abcdef\0", 7));
    } else {
      EXPECT_TRUE(t.f.boxes().empty());
      EXPECT_EQ(t.bytes(1), c.text);
      // No NUL is left after the write at position 6, so text() has to stop at the stored length.
      EXPECT_EQ(t.f.machine.pool().text(t.f.machine.variables().find(t.ctx->locals.lookup(1))->slots[0]), c.text);
    }
  }
}

// --- Array search -----------------------------------------------------------------------------

TEST(BuiltinArrayFind, OneDimensionalArraysOnly) {
  struct Case {
    const char* what;
    std::int32_t array;
    Arg v;
    std::int32_t start;
    std::int32_t found;
  };
  // -1 means no match and -2 that the variable is not a one-dimensional array. The start is
  // inclusive, so 4 finds the match at 4, and a negative start searches from 0. Numbers compare by
  // value across types, hence 7.0 finds the integer 7. The empty elements 1 and 3 are passed over
  // without a report.
  const Case kCases[] = {
      {"first", 10, I(7), 0, 2},
      {"next later match", 10, I(7), 3, 4},
      {"at the match", 10, I(7), 4, 4},
      {"none after", 10, I(7), 5, -1},
      {"start at the end", 10, I(7), 6, -1},
      {"negative start", 10, I(7), -3, 2},
      {"real equals integer", 10, R(7.0f), 0, 2},
      {"string", 10, S("x"), 0, 5},
      {"not there", 10, I(8), 0, -1},
      {"two-dimensional", 11, I(7), 0, -2},
      {"scalar", 12, I(7), 0, -2},
  };
  for (const Case& c : kCases) {
    VmFixture f;
    Bytecode b;
    const auto x = b.label();
    b.push_var(10).push_int(6).call_command(33);           // 6 elements, 1 and 3 empty
    b.push_int(0).push_var(10).push_int(5).assign();        // [0] = 5
    b.push_int(2).push_var(10).push_int(7).assign();        // [2] = 7
    b.push_int(4).push_var(10).push_int(7).assign();        // [4] = 7
    b.push_int(5).push_var(10).push_string(x).assign();     // [5] = "x"
    b.push_var(11).push_int(2).push_int(-3).call_command(33);  // 3 x 2
    // Two dimensions take two indexes, both pushed before the variable.
    b.push_int(0).push_int(0).push_var(11).push_int(7).assign();
    b.set(12, 7);
    // Variable 1 waits at the bottom of the stack for the assign() that follows the search.
    b.push_var(1).push_var(c.array);
    // String rows push the record bound to x, not the text held in the Arg, so a row with another
    // string would still search for "x".
    if (c.v.type == ValueType::Integer) b.push_int(static_cast<std::int32_t>(c.v.payload));
    else if (c.v.type == ValueType::Real) b.push_real(std::bit_cast<float>(c.v.payload));
    else b.push_string(x);
    b.push_int(c.start).call_command(165).assign().call_command(kEnd);
    b.bind(x).record("x");
    auto ctx = f.task(b);
    VmFixture::run(*ctx);
    EXPECT_EQ(f.variable_value(*ctx, 1)->integer(), c.found) << c.what;
    EXPECT_TRUE(f.boxes().empty()) << c.what << " " << reports(f.boxes()).at(0);
  }
}

// --- Characters, the input method and fonts through the host services ---------------------------

// Records what the functions ask of the host.
class RecordingServices final : public HostServices {
 public:
  std::deque<std::int32_t> chars;
  std::vector<std::string> calls;
  std::string face = "face";

  std::int32_t take_char() override {
    // Logged before the queue is checked, so a read that finds nothing is recorded too.
    calls.push_back("take");
    if (chars.empty()) return 0;
    const std::int32_t c = chars.front();
    chars.pop_front();
    return c;
  }
  void clear_chars() override {
    calls.push_back("clear");
    chars.clear();
  }
  void set_ime_position(std::int32_t x, std::int32_t y) override {
    calls.push_back("position " + std::to_string(x) + " " + std::to_string(y));
  }
  void ime_off() override { calls.push_back("off"); }
  void ime_on() override { calls.push_back("on"); }
  void font_dialog() override {
    calls.push_back("dialog");
    face = "chosen";
  }
  bool font_auto_select(std::string_view text) override {
    // "ok" is the one text accepted. A refusal leaves the face unchanged, so the script's return
    // value and the face it reads later can be checked separately.
    calls.push_back("select " + std::string(text));
    if (text != "ok") return false;
    face = "selected";
    return true;
  }
  // The view points into the member and is unreliable once face is assigned again, so a caller
  // that keeps the name needs its own copy. The call is not logged.
  std::string_view font_face() override { return face; }
  void show_window_title(std::string_view title) override { calls.push_back("title " + std::string(title)); }
};

TEST(BuiltinHost, FunctionsReachTheHostServices) {
  VmFixture f;
  RecordingServices services;
  // Two characters for three reads: the third must give the script 0.
  services.chars = {'a', 0x82A0};
  f.machine.set_host_services(&services);
  Bytecode b;
  const auto ok = b.label(), no = b.label();
  b.push_var(1).call_command(155).assign();
  b.push_var(2).call_command(155).assign();
  b.push_var(3).call_command(155).assign();
  b.call_command(154);
  b.push_int(12).push_int(34).call_command(157);
  b.call_command(158).call_command(168);
  b.push_var(4).call_command(169).assign();
  b.call_command(163);
  b.push_var(5).call_command(169).assign();
  b.push_var(6).push_string(no).call_command(167).assign();
  b.push_var(7).push_string(ok).call_command(167).assign();
  b.push_var(8).call_command(169).assign();
  b.call_command(kEnd);
  b.bind(ok).record("ok").bind(no).record("no");
  auto ctx = f.task(b);
  VmFixture::run(*ctx);
  // services is declared after the fixture and so destroyed before it; detaching here keeps the
  // machine from holding a pointer to a dead object.
  f.machine.set_host_services(nullptr);

  // The script's statement order must appear here unchanged. The three reads of the font face are
  // missing because font_face() records nothing.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"take", "take", "take", "clear", "position 12 34", "off", "on",
                                                      "dialog", "select no", "select ok"}));
  EXPECT_EQ(f.variable_value(*ctx, 1)->integer(), 'a');
  EXPECT_EQ(f.variable_value(*ctx, 2)->integer(), 0x82A0);
  EXPECT_EQ(f.variable_value(*ctx, 3)->integer(), 0);
  auto text = [&](std::int32_t id) {
    return std::string(f.machine.pool().text(f.machine.variables().find(ctx->locals.lookup(id))->slots[0]));
  };
  // The dialog changed the face after this assignment, so "face" shows that the variable kept its
  // own copy.
  EXPECT_EQ(text(4), "face");
  EXPECT_EQ(text(5), "chosen");
  EXPECT_EQ(f.variable_value(*ctx, 6)->integer(), 0);
  EXPECT_EQ(f.variable_value(*ctx, 7)->integer(), 1);
  EXPECT_EQ(text(8), "selected");
  EXPECT_TRUE(f.boxes().empty());
}

TEST(BuiltinHost, AMachineOnItsOwnAnswersNeutrally) {
  VmFixture f;
  // Without a host there is no character waiting, font selection fails with 0, and the face is an
  // empty value that still has the string type.
  f.machine.set_host_services(nullptr);
  Bytecode b;
  const auto rec = b.label();
  b.push_var(1).call_command(155).assign();
  b.push_var(2).push_string(rec).call_command(167).assign();
  b.push_var(3).call_command(169).assign();
  b.call_command(154).push_int(1).push_int(2).call_command(157).call_command(158).call_command(168).call_command(163);
  b.call_command(kEnd).bind(rec).record("");
  auto ctx = f.task(b);
  VmFixture::run(*ctx);
  EXPECT_EQ(f.variable_value(*ctx, 1)->integer(), 0);
  EXPECT_EQ(f.variable_value(*ctx, 2)->integer(), 0);
  EXPECT_EQ(f.variable_value(*ctx, 3)->type, ValueType::String);
  EXPECT_EQ(f.machine.pool().text(f.machine.variables().find(ctx->locals.lookup(3))->slots[0]), "");
  // The commands without a result must still pop their arguments, such as the 1 and 2 given to
  // 157, or they would remain here.
  EXPECT_EQ(ctx->top, 0);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(BuiltinHost, AutoFontSelectTakesOnlyStrings) {
  run_cases({{"autofontsel of an integer", 167, {I(1)}, kNothing, "autofontsel", "引数が文字列になっていません"}});
}

}  // namespace
}  // namespace kobu::vm::testing

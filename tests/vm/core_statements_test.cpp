/*
 * Assembles small programs, runs each one as a task and checks what core statements leave behind:
 * variables, stack, frames, task state, the value pool and report boxes. Code collects the
 * instructions and text constants, VmFixture turns the bytes into a task and runs it, and the
 * assertions then read the stopped task. Values live in the machine's pool, so they are reached
 * through a variable number or a stack index. A result is stored by pushing the target variable
 * first, then the arguments, then calling the statement and assigning. Expected reports are
 * compared exactly, so an offset has to be taken right after the command it belongs to.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/vm/vm_fixture.h"
#include "vm/script_reports.h"

namespace kobu::vm::testing {
namespace {

// Core statements used below, by number.
constexpr std::int32_t kExec = 19, kTaskId = 21, kLine = 22, kName = 23, kTitle = 24, kBindValue = 25,
                       kDropLevel = 26, kReturnAddress = 27, kArgCount = 28, kTypeOf = 29, kBindRef = 30,
                       kUnbind = 31, kInt = 32, kDim = 33, kGlobal = 34, kDimSize = 35, kSecondName = 36,
                       kPool = 37;

// Code with string constants, whose records are placed after it.
struct Code {
  // Open to the tests, which chain instructions without text directly on it; both ways append to
  // the same program in written order.
  Bytecode b;

  // Emits the push alone; the record it refers to is written by place_texts() in done(), so a
  // program with text has to be finished through done().
  Code& str(const std::string& text) {
    b.push_text(text);
    return *this;
  }
  Code& command(std::int32_t n) {
    b.call_command(n);
    return *this;
  }
  Code& var(std::int32_t id) {
    b.push_var(id);
    return *this;
  }
  Code& assign() {
    b.assign();
    return *this;
  }
  // Works on a copy, so the builder itself stays without end statement and records. The end
  // statement goes in before the text records, because execution would otherwise run from the last
  // instruction into the characters.
  Bytecode done() const {
    Bytecode out = b;
    out.call_command(kEnd).place_texts();
    return out;
  }
};

// Rebuilds the caption of a report box: error("goto", text, 3) gives "goto in -1(3:test)", that is
// line -1, position 3, script test. The defaults fit a fixture task that has set neither a line
// number nor a name.
Report error(const std::string& name, const std::string& text, std::int32_t position,
             const std::string& script = "test", std::int32_t line = -1) {
  return {name + " in " + std::to_string(line) + "(" + std::to_string(position) + ":" + script + ")", text};
}

struct CoreTest : ::testing::Test {
  VmFixture f;
  // Members are destroyed in reverse order, so the task goes before the fixture whose machine it
  // uses; keep it below f.
  std::unique_ptr<ScriptContext> ctx;

  // Keeps the finished task, since the helpers below and the tests read its stack and variables
  // after the run. A second call replaces the first task.
  void run(const Code& code) {
    ctx = f.task(code.done());
    VmFixture::run(*ctx);
  }
  const Value* var(std::int32_t id, std::int32_t slot = 0) { return f.variable_value(*ctx, id, slot); }
  // A missing variable fails the expectation and yields -999, so the test goes on to its remaining
  // checks.
  std::int32_t int_var(std::int32_t id) {
    const Value* v = var(id);
    EXPECT_TRUE(v && v->type == ValueType::Integer) << id;
    return v ? v->integer() : -999;
  }
  std::string text_var(std::int32_t id) {
    const Value* v = var(id);
    EXPECT_TRUE(v && v->type == ValueType::String) << id;
    // Same order as a script's own access: a local variable hides a global one of the same number,
    // and a negative handle means not found.
    std::int32_t k = ctx->locals.lookup(id);
    if (k < 0) k = f.machine.globals().lookup(id);
    return std::string(f.machine.pool().text(f.machine.variables().find(k)->slots[0]));
  }
};

// --- Subroutine arguments ------------------------------------------------------------------

TEST_F(CoreTest, ArgumentCountBeforeAndAfterBindingAndTheReturnAddress) {
  // Asks for the argument count and return address inside a subroutine and again in its caller.
  // The variable pushed as assignment target lies above the frame base and is not counted, so the
  // answers are 3, then 2 once one argument is bound.
  Code c;
  const auto sub = c.b.label();
  c.b.push_int(10).push_int(20).push_int(30).call_sub(sub);
  // The offset just behind the call is where the return lands, so it is the label that statement
  // 27 must give.
  const std::int32_t after_call = c.b.offset();
  c.b.push_var(103).call_command(kArgCount).assign();  // back in the caller: no level
  c.b.push_var(104).call_command(kReturnAddress).assign();
  c.b.call_command(kEnd);
  c.b.bind(sub);
  c.b.push_var(100).call_command(kArgCount).assign();
  // The target is on top of the stack and the value comes from the entry below it, here the
  // argument 30, which leaves the caller's part of the stack.
  c.b.push_var(1).call_command(kBindValue);
  c.b.push_var(101).call_command(kArgCount).assign();
  c.b.push_var(102).call_command(kReturnAddress).assign();
  c.b.call_command(kReturn);
  run(c);

  EXPECT_EQ(int_var(100), 3);
  EXPECT_EQ(int_var(101), 2);
  EXPECT_EQ(int_var(1), 30);  // the topmost argument
  ASSERT_NE(var(102), nullptr);
  EXPECT_EQ(var(102)->type, ValueType::Label);
  EXPECT_EQ(var(102)->integer(), after_call);
  EXPECT_EQ(int_var(103), 0);
  EXPECT_EQ(int_var(104), 0);
  // The two unbound arguments are still the caller's.
  ASSERT_EQ(ctx->top, 2);
  EXPECT_EQ(f.stack_value(*ctx, 0)->integer(), 10);
  EXPECT_EQ(f.stack_value(*ctx, 1)->integer(), 20);
  EXPECT_TRUE(f.boxes().empty());
}

// 6 becomes an alias of 5, then 7 takes over the alias held by 6. Writing 4 through 7 therefore
// lands in 5; had the value been copied instead, 5 would still be 1.
TEST_F(CoreTest, BindValueKeepsAnAliasAsItIs) {
  Code c;
  c.b.set(5, 1);
  const auto sub = c.b.label();
  c.b.push_var(5).call_sub(sub).call_command(kEnd);
  c.b.bind(sub).push_var(6).call_command(kBindRef);  // 6 -> 5
  c.b.push_var(6).push_var(7).call_command(kBindValue);  // 7 gets 6's alias, not its value
  c.b.push_var(7).push_int(4).assign();
  c.b.call_command(kReturn);
  run(c);
  EXPECT_EQ(var(7)->type, ValueType::Alias);
  EXPECT_EQ(int_var(5), 4);
  EXPECT_TRUE(f.boxes().empty());
}

// Follows one variable: 5 starts as 1, writing 9 to its alias 6 makes it 9, and after the
// unbinding 6 is empty, so writing 7 there leaves 5 at 9.
TEST_F(CoreTest, ReferenceArgumentSharesTheCallersVariableUntilUnbound) {
  Code c;
  c.b.set(5, 1);
  const auto sub = c.b.label();
  c.b.push_var(5).call_sub(sub).call_command(kEnd);
  c.b.bind(sub).push_var(6).call_command(kBindRef);
  c.b.push_var(8).call_command(kArgCount).assign();  // the reference was consumed
  c.b.set(6, 9);                                    // writes the caller's variable
  c.b.push_var(9).push_var(6).assign();             // reads through the alias
  c.b.push_var(6).call_command(kUnbind);
  // Asking for the type of an emptied variable answers Void and opens no box, whereas reading its
  // value would be reported as use of an uninitialised variable.
  c.b.push_var(10).push_var(6).call_command(kTypeOf).assign();
  c.b.set(6, 7);  // no longer shared
  c.b.call_command(kReturn);
  run(c);
  EXPECT_EQ(int_var(8), 0);
  EXPECT_EQ(int_var(9), 9);
  EXPECT_EQ(int_var(10), static_cast<std::int32_t>(ValueType::Void));
  EXPECT_EQ(int_var(5), 9);
  EXPECT_EQ(int_var(6), 7);
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(ctx->top, 0);
}

TEST_F(CoreTest, BindingAVariableToItselfMakesNoAlias) {
  Code c;
  // Source and target are both 5. An alias here would point at itself, and the read in the next
  // line could not arrive at a value.
  c.b.set(5, 1).push_var(5).push_var(5).call_command(kBindRef);
  c.b.push_var(6).push_var(5).assign();
  run(c);
  EXPECT_EQ(var(5)->type, ValueType::Integer);
  EXPECT_EQ(int_var(6), 1);
  EXPECT_TRUE(f.boxes().empty());
}

// Puts the integer 3 where a binding expects a variable. The failed lookup of the variable reports
// first; a missing target adds a second report from the binding, so the order in the expected list
// matters.
TEST(CoreArguments, BindingWithoutAVariableIsReportedAndBindsNothing) {
  struct Case {
    const char* what;
    std::int32_t command;
    bool target_is_variable;
    bool no_target_report;
    std::int32_t left;  // entries left on the stack, all below the frame base
  };
  const Case kCases[] = {
      // The target is 3: the source stays on the stack.
      {"value, no target", kBindValue, false, true, 1},
      {"reference, no target", kBindRef, false, true, 1},
      // The source is 3: no value is ever taken for a reference.
      {"reference, no source", kBindRef, true, false, 0},
  };
  for (const Case& c : kCases) {
    VmFixture f;
    Bytecode b;
    // Set in each case and still an Integer at the end, which shows that the failed reference
    // binding did not turn 6 into an alias.
    b.set(6, 2);
    // The source is pushed first and the target last, as the statement takes the target from the
    // top.
    if (c.target_is_variable) b.push_int(3).push_var(6);
    else b.push_var(5).push_int(3);
    b.call_command(c.command);
    const std::int32_t at = b.offset();
    auto t = f.task(b);
    VmFixture::run(*t);
    std::vector<Report> expected = {error("ngetbody", sjis("変数名ではありません"), at)};
    if (c.no_target_report) expected.push_back(error(sjis("引数代入エラー"), sjis("代入先が変数になっていません"), at));
    EXPECT_EQ(reports(f.boxes()), expected) << c.what;
    EXPECT_EQ(t->top, c.left) << c.what;
    EXPECT_EQ(t->frame_base(), t->top) << c.what;
    const Value* six = f.variable_value(*t, 6);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(six->type, ValueType::Integer) << c.what;
  }
}

TEST_F(CoreTest, DropLevelReleasesTheFrameAndKeepsThePosition) {
  Code c;
  const auto sub = c.b.label();
  // The 99 would be pushed if control came back to the caller, so a lone 7 on the stack shows that
  // the dropped level also took its return address along.
  c.b.push_int(1).push_int(2).call_sub(sub).push_int(99).call_command(kEnd);
  c.b.bind(sub).push_int(5).call_command(kDropLevel).push_int(7);
  run(c);
  ASSERT_EQ(ctx->top, 1);  // 1, 2 and 5 went with the level; the code went on after 26
  EXPECT_EQ(f.stack_value(*ctx, 0)->integer(), 7);
  EXPECT_EQ(ctx->frame_count, 1);
  EXPECT_EQ(ctx->return_depth, 0);
}

TEST_F(CoreTest, DropLevelWithoutALevelDoesNothing) {
  Code c;
  // The task's own frame is no subroutine level. Dropping twice leaves it, and the 4 on the stack,
  // in place.
  c.b.push_int(4).call_command(kDropLevel).call_command(kDropLevel);
  run(c);
  ASSERT_EQ(ctx->top, 1);
  EXPECT_EQ(f.stack_value(*ctx, 0)->integer(), 4);
  EXPECT_EQ(ctx->frame_count, 1);
  EXPECT_EQ(ctx->return_depth, 0);
  EXPECT_TRUE(f.boxes().empty());
}

// --- Task control ----------------------------------------------------------------------------

TEST_F(CoreTest, ExecStartsTheOtherProgramAfreshInTheSameTask) {
  // Stores its own line number, so variable 2 shows both that this program ran and that it began
  // with a fresh line.
  Code next;
  next.b.push_var(2).push_int(-1).call_command(kLine).assign();
  f.add_script("next", next.done());
  Code c;
  // Variable 1 and the values 8 and 9 are leftovers that the new program must not see.
  c.b.set(1, 5).push_int(8).push_int(9);
  c.str("next").command(kExec);
  c.b.push_int(3).call_command(kMark);  // never reached
  run(c);
  EXPECT_EQ(ctx->script_name, "next");
  // State 1 comes from the end statement that done() added to the new program; exec itself lets
  // the task go on running.
  EXPECT_EQ(ctx->state, 1);
  EXPECT_EQ(ctx->locals.count(), 1);  // only the new program's variable 2
  EXPECT_EQ(var(1), nullptr);
  EXPECT_EQ(int_var(2), -1);          // a freshly loaded program's line
  EXPECT_EQ(ctx->top, 0);
  EXPECT_EQ(marks(f.machine), "");
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(CoreTest, ExecOfAMissingOrUnnamedProgramIsReported) {
  struct Case {
    Code code;
    Report report;
  };
  Code missing, unnamed;
  // The 5 gives the reset something to remove: an exec that fails still empties variables and
  // stack before the task stops.
  missing.b.set(1, 5);
  missing.str("nothere").command(kExec);
  // The position 9 expected below is the sum of 5 bytes for the set, 2 for the push of 12 and 2
  // for the command.
  unnamed.b.set(1, 5).push_int(12).call_command(kExec);
  const std::string name = sjis("ファイル実行(1)");
  const Case kCases[] = {
      // A failed load leaves the image empty at position 0.
      {missing, error(name,
                      sjis("実行用ファイル(nothere)が読めませんでした\nインストールしたフォルダに異常がないか\n"
                           "またはＣＤに異常がないか\n確認し直してみてください"),
                      0)},
      {unnamed, error(name, sjis("実行用ファイル名が文字列ではありません"), 9)},
  };
  for (const Case& c : kCases) {
    VmFixture g;
    auto t = g.task(c.code.done());
    VmFixture::run(*t);
    // Both expected captions name the script test, so a failed load does not give the task the
    // name it asked for.
    EXPECT_EQ(reports(g.boxes()), std::vector<Report>{c.report});
    EXPECT_EQ(t->state, 1);
    EXPECT_EQ(t->locals.count(), 0);  // reset in either case
    EXPECT_EQ(t->top, 0);
  }
}

// --- Task information -----------------------------------------------------------------------

TEST(CoreTaskInformation, LineNumberOfANewTaskIsMinusOneUntilSet) {
  VmFixture f;
  Code c;
  c.b.push_var(1).push_int(-1).call_command(kLine).assign();
  // 12 sets the line number, while the negative arguments -1 and -7 ask for it. Variable 1 is
  // filled before this and gets -1, variables 2 and 3 after it and get 12.
  c.b.push_int(12).call_command(kLine);
  c.b.push_var(2).push_int(-7).call_command(kLine).assign();
  c.b.push_var(3).push_int(-1).call_command(kLine).assign();
  c.b.push_var(4).call_command(kTaskId).assign();
  c.b.push_int(3).call_command(kGoto);  // a report shows the line
  const std::int32_t at = c.b.offset();
  // Started by name through the machine, so the task sits in the task table. Its index there, 0,
  // is the number that statement 21 gives, and the report names the script main.
  f.add_script("main", c.done());
  ASSERT_TRUE(f.machine.start_main_task("main"));
  ScriptContext& t = *f.machine.tasks().at(0);
  while (t.state == 0) run_task(t);
  EXPECT_EQ(f.variable_value(t, 1)->integer(), -1);
  EXPECT_EQ(f.variable_value(t, 2)->integer(), 12);
  EXPECT_EQ(f.variable_value(t, 3)->integer(), 12);
  EXPECT_EQ(f.variable_value(t, 4)->integer(), 0);
  EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error("goto", sjis("パラメータが変です"), at, "main", 12)});
}

// The type of the argument picks the action: a string sets the name, while an integer, a real or a
// void asks for it. A second name that was not set is answered by the integer -1, not by a string.
TEST_F(CoreTest, NamesAreSetByStringsAndQueriedByAnythingElse) {
  Code c;
  c.b.push_var(1).push_int(0).call_command(kName).assign();
  c.b.push_var(2).push_void().call_command(kSecondName).assign();
  c.str("second").command(kSecondName);
  c.b.push_var(3).push_int(0).call_command(kSecondName).assign();
  c.str("renamed").command(kName);
  c.b.push_var(4).push_real(1.0f).call_command(kName).assign();
  // Fails on purpose, because the caption of the report shows which name is used after the
  // renaming.
  c.b.push_int(3).call_command(kGoto);
  run(c);
  EXPECT_EQ(text_var(1), "test");
  EXPECT_EQ(int_var(2), -1);
  EXPECT_EQ(text_var(3), "second");
  EXPECT_EQ(text_var(4), "renamed");
  EXPECT_EQ(ctx->second_name, "second");
  ASSERT_EQ(f.boxes().size(), 1u);
  EXPECT_TRUE(f.boxes()[0].caption.ends_with(":renamed)")) << f.boxes()[0].caption;
}

// The limit counts bytes of Shift_JIS text, in which あ takes two. Behind 255 z it would fill bytes
// 255 and 256, so it is dropped whole and 255 bytes remain; behind 254 it fills bytes 254 and 255,
// the last two allowed, and stays.
TEST(CoreWindowTitle, KeepsAtMost256BytesAndShowsThemOnTheMainWindow) {
  struct Case {
    const char* what;
    std::string text;
    std::string title;
  };
  const std::string a = sjis("あ");
  const Case kCases[] = {
      {"short", "Adventure", "Adventure"},
      {"300 bytes", std::string(300, 'x'), std::string(256, 'x')},
      {"256 bytes", std::string(256, 'y'), std::string(256, 'y')},
      // The cut would leave half of the double-byte character at byte 255.
      {"cut character", std::string(255, 'z') + a + "tail", std::string(255, 'z')},
      {"character before the cut", std::string(254, 'z') + a + "tail", std::string(254, 'z') + a},
  };
  for (const Case& c : kCases) {
    VmFixture f;
    f.open_window();
    Code code;
    code.str(c.text).command(kTitle);
    auto t = f.task(code.done());
    VmFixture::run(*t);
    EXPECT_EQ(f.runtime.state.window_title, c.title) << c.what;
    // The text is held in the runtime's state and also handed to the platform's window, and both
    // must show the same cut.
    EXPECT_EQ(f.platform.windows().title(f.runtime.state.main_window), c.title) << c.what;
    EXPECT_TRUE(f.boxes().empty());
  }
}

TEST(CoreWindowTitle, OtherTypesAreIgnoredAndNoWindowKeepsTheText) {
  VmFixture f;
  Code code;
  code.b.push_int(5).call_command(kTitle);
  code.str("kept").command(kTitle);
  // A number after the text must not clear it. The statement still takes the number off the stack,
  // which is why top is 0 at the end.
  code.b.push_real(2.0f).call_command(kTitle);
  auto t = f.task(code.done());
  VmFixture::run(*t);
  EXPECT_EQ(f.runtime.state.window_title, "kept");
  EXPECT_TRUE(f.boxes().empty());
  EXPECT_EQ(t->top, 0);
}

TEST_F(CoreTest, TypeCodesAndIntegerConversion) {
  Code c;
  // Needed for the sixth query: the type is that of the value in 50, so the answer is 1 for
  // Integer and not the code of a variable reference.
  c.b.set(50, 4);
  c.b.push_var(1).push_int(3).call_command(kTypeOf).assign();
  c.b.push_var(2).push_real(3.0f).call_command(kTypeOf).assign();
  c.var(3).str("s").command(kTypeOf).assign();
  c.b.push_var(4).push_void().call_command(kTypeOf).assign();
  c.b.push_var(5).push_label_offset(3).call_command(kTypeOf).assign();
  c.b.push_var(6).push_var(50).call_command(kTypeOf).assign();  // the variable's value
  c.b.push_var(7).push_real(-2.9f).call_command(kInt).assign();
  c.var(8).str("12abc").command(kInt).assign();
  run(c);
  // The first six are type codes, the last two conversions: a real is cut towards zero, so -2.9
  // gives -2 and not -3, and a text counts up to its first character that is no digit.
  const std::int32_t expected[] = {1, 2, 3, 0, 6, 1, -2, 12};
  for (std::int32_t k = 0; k < 8; ++k) EXPECT_EQ(int_var(k + 1), expected[k]) << k + 1;
  EXPECT_TRUE(f.boxes().empty());
}

// --- Variables --------------------------------------------------------------------------------

TEST_F(CoreTest, DimensionAndDimensionQueries) {
  Code c;
  // The size pushed last is dimension 0, and -5 counts as 5, so the sizes are 5 and 4 and the
  // variable gets 20 slots.
  c.b.push_var(20).push_int(4).push_int(-5).call_command(kDim);  // 5 x 4
  c.b.push_var(21).push_int(6).call_command(kDim);                // 6 elements
  c.b.set(22, 1);
  const std::int32_t kResults = 100;
  std::int32_t r = kResults;
  // Writes three results per queried variable, from 100 on, so result k is 3 * index + selector. k
  // = 1 is selector 1 of variable 20, which is 4; k = 4 is selector 1 of the one-dimensional 21,
  // which is 0.
  for (const std::int32_t v : {20, 21, 22, 23})  // 22 a scalar, 23 unknown
    for (const std::int32_t selector : {0, 1, 2})
      c.b.push_var(r++).push_var(v).push_int(selector).call_command(kDimSize).assign();
  run(c);
  const std::int32_t expected[] = {5, 4, -1, 6, 0, -1, 0, 0, -1, 0, 0, -1};
  for (std::int32_t k = 0; k < 12; ++k) EXPECT_EQ(int_var(kResults + k), expected[k]) << k;
  EXPECT_EQ(f.machine.variables().find(ctx->locals.lookup(20))->slots.size(), 20u);
  EXPECT_TRUE(ctx->locals.has(23));  // made a local scalar by the query
}

TEST(CoreGlobal, DeclaredGlobalIsSharedAndALocalKeepsHidingIt) {
  VmFixture f;
  // Task c has a local 40 before the global exists; 0xC0 is the shortcut of 34.
  Code c;
  // The kNop command ends the first run_task, with the local 40 set and the global declaration
  // still ahead.
  c.b.set(40, 9).call_command(kNop).push_var(40).byte(0xC0).set(40, 10);
  auto tc = f.task(c.done());
  run_task(*tc);

  // Task a declares 40 global and sets it; task b sees it.
  Code a;
  // This task has no local 40, so the declaration creates the global one and the set that follows
  // writes to it.
  a.b.push_var(40).call_command(kGlobal).set(40, 5);
  auto ta = f.task(a.done());
  VmFixture::run(*ta);
  ASSERT_TRUE(f.machine.globals().has(40));
  EXPECT_FALSE(ta->locals.has(40));
  Code b;
  b.b.push_var(1).push_var(40).assign();
  auto tb = f.task(b.done());
  VmFixture::run(*tb);
  VmFixture::run(*tc);

  EXPECT_EQ(f.variable_value(*tb, 1)->integer(), 5);
  EXPECT_EQ(f.variable_value(*tc, 40)->integer(), 10);
  // Looked up in the globals table, past the locals of the tasks. It still holds 5, so the 10 of
  // the first task went to its local, and its late declaration added no second global.
  const Variable* global = f.machine.variables().find(f.machine.globals().lookup(40));
  EXPECT_EQ(f.machine.pool().find(global->slots[0])->integer(), 5);
  EXPECT_EQ(f.machine.globals().count(), 1);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(CoreGlobal, Reports) {
  struct Case {
    Bytecode code;
    Report report;
  };
  // The positions lie just behind the command: 2 for the command alone, 3 after a one-byte push, 5
  // after the three-byte push of a variable number. 5000 is 1388 in hexadecimal, as the report
  // prints it.
  const Case kCases[] = {
      {Bytecode().call_command(kGlobal), error("global", sjis("変数名がありません"), 2)},
      {Bytecode().push_int(4).call_command(kGlobal), error("global", sjis("変数名ではありません"), 3)},
      {Bytecode().push_var(5000).call_command(kGlobal), error("global", sjis("変数番号が範囲外です(#1388[hex])"), 5)},
  };
  for (const Case& c : kCases) {
    VmFixture f;
    auto t = f.task(c.code);
    VmFixture::run(*t);
    EXPECT_EQ(reports(f.boxes()), std::vector<Report>{c.report});
    EXPECT_EQ(t->top, 0);
    EXPECT_EQ(f.machine.globals().count(), 0);
  }
}

// --- The value pool -----------------------------------------------------------------------

TEST(CorePool, SizeOfTheDefaultPool) {
  // Built without VmFixture, whose pool has 256 entries, to measure the size the runtime chooses
  // by itself.
  platform::HeadlessPlatform platform;
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime{platform};
  auto t = create_context(runtime.machine);
  const Bytecode code = Bytecode().push_var(1).push_int(-1).call_command(kPool).assign().call_command(kEnd);
  t->code.owned = code.image();
  // Taken from the stored copy after the assignment above, which may have moved the buffer.
  t->code.bytes = t->code.owned.data();
  t->code.size = static_cast<std::int32_t>(t->code.owned.size());
  // A task is run while its state is 0.
  t->state = 0;
  VmFixture::run(*t);
  const Variable* v = runtime.machine.variables().find(t->locals.lookup(1));
  EXPECT_EQ(runtime.machine.pool().find(v->slots[0])->integer(), 32768);
}

TEST_F(CoreTest, StatisticsCountEntriesUsedSinceCreation) {
  Code c;
  // Entries 0-2 hold 5, 6, 7 and entry 3 the selector, released before counting.
  c.b.push_int(5).push_int(6).push_int(7).push_int(-2).call_command(kPool).push_int(-1).call_command(kPool);
  c.b.push_int(-3).call_command(kPool);  // does nothing
  run(c);
  // Three values and two answers: the selector -3 was taken off the stack and nothing was pushed
  // for it.
  ASSERT_EQ(ctx->top, 5);
  // Four, although three values are live by then, because a released entry still counts as used.
  EXPECT_EQ(f.stack_value(*ctx, 3)->integer(), 4);
  EXPECT_EQ(f.stack_value(*ctx, 4)->integer(), 256);
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(CoreTest, RecreatingThePoolEmptiesEverySlotAndStackEntry) {
  // The main task holds values on its stack and in its variables.
  Code m;
  m.b.set(5, 1);
  m.var(7).str("abc").assign();
  m.b.push_int(8);
  m.str("kept");
  // The wait ends the run. Its argument is consumed, which leaves the 8 and the text as the two
  // stack entries checked below.
  m.b.push_int(1000).call_command(kWait);
  ScriptContext& main = f.start_main("main", m.done());
  run_task(main);
  ASSERT_EQ(main.top, 2);

  // A task outside the table re-creates the pool from inside a subroutine, with an
  // argument of its caller below the frame base and a reference argument bound.
  Code c;
  const auto sub = c.b.label();
  c.b.set(3, 2).push_int(9).push_var(3).call_sub(sub);
  c.b.bind(sub).push_var(4).call_command(kBindRef);
  // A positive argument creates a new pool of that many entries. Handles into the old pool would
  // then name unrelated values, so stacks and variables of the tasks have to be emptied in the
  // same step.
  c.b.push_int(64).call_command(kPool);
  c.b.push_var(10).push_int(-2).call_command(kPool).assign();
  c.b.push_var(11).push_int(-1).call_command(kPool);
  const std::int32_t at = c.b.offset();  // the position while the rest runs
  c.b.assign();
  c.b.push_var(12).push_var(3).assign();  // the old value is gone
  run(c);

  EXPECT_EQ(f.machine.pool().size(), 64);
  // Entries used since: the VarRef 10 and the selector, then their reuse.
  EXPECT_EQ(int_var(10), 2);
  EXPECT_EQ(int_var(11), 64);
  // The entry of the argument 9 keeps its place below the frame base but holds no value.
  ASSERT_EQ(ctx->top, 1);
  EXPECT_EQ(ctx->stack[0], kNoValue);
  // The alias 4 is emptied like the variable it led to, so each of the two has one slot without a
  // value.
  for (const std::int32_t id : {3, 4}) {
    const Variable* v = f.machine.variables().find(ctx->locals.lookup(id));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->slots, std::vector<ValueHandle>{kNoValue}) << id;
  }
  // The stack depth of the waiting main task is unchanged too; its entries and variables have lost
  // their values.
  EXPECT_EQ(main.top, 2);
  EXPECT_EQ(main.stack[0], kNoValue);
  EXPECT_EQ(main.stack[1], kNoValue);
  for (const std::int32_t id : {5, 7}) EXPECT_EQ(f.variable_value(main, id), nullptr) << id;
  EXPECT_EQ(reports(f.boxes()), std::vector<Report>{error("ngetvar", sjis("未初期化変数(#3[hex])を使用しました"), at)});
}

}  // namespace
}  // namespace kobu::vm::testing

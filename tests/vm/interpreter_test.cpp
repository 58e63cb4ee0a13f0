/*
 * Feeds byte sequences to the interpreter and checks, run by run, where it stops, what lies on the
 * stack and which reports or log entries appear. One call of run_task executes instructions up to
 * and including a command, then returns the task's state, which is 0 while the task can go on.
 * Jumps and returns carry on within the same run, so the tests place kNop where they want to look
 * in. An error sets the state to 1 and keeps the next instruction from running. The last tests
 * cover how a command number selects its bank and which tables a machine accepts.
 */
#include <gtest/gtest.h>

#include <bit>

#include "tests/support/bytes.h"
#include "tests/vm/vm_fixture.h"
#include "vm/builtin_functions.h"
#include "vm/core_statements.h"
#include "vm/script_reports.h"

namespace kobu::vm::testing {
namespace {

// Writes the bytes as given, so a test can choose the operand width itself and can build invalid
// or cut-off instructions.
Bytecode raw(std::initializer_list<int> code) {
  Bytecode b;
  for (const int c : code) b.byte(c);
  return b;
}

TEST(RunTask, PushOpcodesAndTheirOperands) {
  struct Case {
    Bytecode code;
    ValueType type;
    std::uint32_t payload;
  };
  // The low digit of these opcodes gives the type, the high digit the operand width: 00, 10 and 20
  // are integers of four, two and one byte, and D0 to D4 carry the value in the opcode. Operands
  // are little-endian and short ones are widened without sign, so 10 FF FF is 65535, while the
  // four-byte form can hold 0xFFFFFFFF, which is -1.
  const Case kCases[] = {
      {raw({0xD0}), ValueType::Integer, 0},
      {raw({0xD3}), ValueType::Integer, 3},
      {raw({0xD4}), ValueType::Integer, 4},
      {raw({0x20, 0xFF}), ValueType::Integer, 255},
      {raw({0x10, 0xFF, 0xFF}), ValueType::Integer, 65535},
      {raw({0x00, 0xFF, 0xFF, 0xFF, 0xFF}), ValueType::Integer, 0xFFFFFFFF},
      {raw({0x00, 0x78, 0x56, 0x34, 0x12}), ValueType::Integer, 0x12345678},
      {raw({0x01, 0x00, 0x00, 0xC0, 0x3F}), ValueType::Real, std::bit_cast<std::uint32_t>(1.5f)},
      {raw({0x03, 0x10, 0x00, 0x00, 0x00}), ValueType::Label, 16},
      {raw({0x13, 0x34, 0x12}), ValueType::Label, 0x1234},
      {raw({0x23, 0x80}), ValueType::Label, 0x80},
      {raw({0x07, 0x00, 0x01, 0x00, 0x00}), ValueType::VarRef, 256},
      {raw({0x17, 0xFF, 0x07}), ValueType::VarRef, 2047},
      {raw({0x27, 0x05}), ValueType::VarRef, 5},
      {raw({0x08}), ValueType::Void, 0},
  };
  for (const Case& c : kCases) {
    VmFixture f;
    Bytecode code = c.code;
    // The appended command ends the run with state 0; without it execution would go off the end
    // and return 1.
    auto ctx = f.task(code.call_command(kNop));
    EXPECT_EQ(run_task(*ctx), 0);
    ASSERT_EQ(ctx->top, 1);
    const Value* v = f.stack_value(*ctx, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, c.type) << std::hex << c.payload;
    // Compares bits and not numbers, so the real 1.5 has to arrive as 3FC00000.
    EXPECT_EQ(v->payload, c.payload);
  }
}

TEST(RunTask, ReturnsOnlyAfterTheCommandWithThePositionAfterIt) {
  VmFixture f;
  // Three pushes, the command, and more code that must not run yet.
  auto ctx = f.task(Bytecode().push_int(1).push_int(2).push_int(3).call_command(kPush7).push_int(4));
  EXPECT_EQ(ctx->code.position, 0);
  EXPECT_EQ(run_task(*ctx), 0);
  // Three one-byte pushes and a command of three bytes, whose number needs two: 3 + 3 = 6. The
  // push of 4 has not been fetched.
  EXPECT_EQ(ctx->code.position, 6);
  ASSERT_EQ(ctx->top, 4);
  EXPECT_EQ(f.stack_value(*ctx, 2)->integer(), 3);
  EXPECT_EQ(f.stack_value(*ctx, 3)->integer(), 7);
}

TEST(RunTask, CommandNumberForms) {
  struct Case {
    Bytecode code;
    std::int32_t position;
    bool pushed_seven;
    const char* logged;  // the number an unknown-command entry names, if any
  };
  // The position is the size of the instruction, an opcode and one, two or four bytes. 03 01 is 1
  // * 256 + 3 = 259, the command that pushes 7. The other numbers have no handler, so the log
  // entry shows how the operand was widened.
  const Case kCases[] = {
      {raw({0x15, 0x03, 0x01}), 3, true, nullptr},                // 259, two bytes
      {raw({0x05, 0x03, 0x01, 0x00, 0x00}), 5, true, nullptr},    // 259, four bytes
      {raw({0x15, 0xFF, 0xFF}), 3, false, "65535"},               // two bytes are unsigned
      {raw({0x25, 0xFF}), 2, false, "255"},                       // so is one byte
      {raw({0x05, 0xFE, 0xFF, 0xFF, 0xFF}), 5, false, "-2"},      // four bytes are signed
  };
  for (const Case& c : kCases) {
    VmFixture f;
    auto ctx = f.task(c.code);
    EXPECT_EQ(run_task(*ctx), 0);
    EXPECT_EQ(ctx->code.position, c.position);
    EXPECT_EQ(ctx->top, c.pushed_seven ? 1 : 0);
    if (c.pushed_seven) {
      EXPECT_EQ(f.stack_value(*ctx, 0)->integer(), 7);
    }
    if (c.logged) {
      EXPECT_NE(f.log().find(sjis(std::string("命令番号 ") + c.logged + " の命令")), std::string::npos) << c.logged;
    } else {
      EXPECT_EQ(f.log(), "");
    }
  }
}

TEST(RunTask, QuitFlagReturnsAtOnceWithoutExecuting) {
  for (const std::int32_t flag : {1, 2}) {
    VmFixture f;
    auto ctx = f.task(Bytecode().push_int(1).call_command(kEnd));
    // The flag is looked at before the first instruction, so neither the stack nor the position
    // moves, and the state stays 0.
    f.runtime.state.quit_flag = flag;
    EXPECT_EQ(run_task(*ctx), 0);
    EXPECT_EQ(ctx->top, 0);
    EXPECT_EQ(ctx->code.position, 0);
  }
}

TEST(RunTask, SpentInstructionBudgetQuitsBeforeTheNextInstruction) {
  VmFixture f;
  // Five one-byte pushes and the command; three instructions are allowed.
  auto ctx = f.task(Bytecode().push_int(1).push_int(2).push_int(3).push_int(4).push_int(0).call_command(kPush7));
  // Three of the six instructions: 1, 2 and 3 are pushed, then the used-up budget sets the quit
  // flag before the fourth. No box is opened and the task's state stays 0.
  f.machine.set_instruction_budget(3);
  EXPECT_EQ(run_task(*ctx), 0);
  EXPECT_EQ(ctx->top, 3);
  EXPECT_EQ(ctx->code.position, 3);
  EXPECT_EQ(f.runtime.state.quit_flag, 1);
  EXPECT_EQ(f.machine.instructions_left(), 0);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(RunTask, BudgetCountsEveryInstructionUpToTheCommand) {
  VmFixture f;
  auto ctx = f.task(Bytecode().push_int(1).push_int(2).call_command(kPush7).push_int(3));
  f.machine.set_instruction_budget(10);
  EXPECT_EQ(run_task(*ctx), 0);
  // Two pushes and the command cost 10 - 3 = 7. The push behind the command was not reached and
  // costs nothing.
  EXPECT_EQ(f.machine.instructions_left(), 7);
  EXPECT_EQ(f.runtime.state.quit_flag, 0);
}

TEST(RunTask, UnlimitedBudgetIsTheDefaultAndIsNeverCounted) {
  VmFixture f;
  EXPECT_EQ(f.machine.instructions_left(), Machine::kUnlimitedInstructions);
  auto ctx = f.task(Bytecode().push_int(1).push_int(2).call_command(kPush7));
  run_task(*ctx);
  // The value for unlimited is left as it is by a run, so it cannot count down to a stop.
  EXPECT_EQ(f.machine.instructions_left(), Machine::kUnlimitedInstructions);
  EXPECT_EQ(f.runtime.state.quit_flag, 0);
}

TEST(RunTask, CommandEndingTheTaskReturnsItsState) {
  VmFixture f;
  auto ctx = f.task(Bytecode().call_command(kEnd));
  // The end statement gives 1, the same value as a run stopped by an error. The tests that need to
  // tell the two apart look at the boxes.
  EXPECT_EQ(run_task(*ctx), 1);
}

TEST(RunTask, InvalidOpcodeReportsItsOwnOffsetInFiveColumns) {
  VmFixture f;
  Bytecode code;
  // The pushes fill offsets 0 to 119, which puts the bad byte at 120. The text gives that offset
  // padded to five columns, the caption gives 121, the position behind the opcode. The push after
  // the bad byte must not run, so top is 120.
  for (int i = 0; i < 120; ++i) code.byte(0xD1);
  code.byte(0x04).byte(0xD1);
  auto ctx = f.task(code);
  EXPECT_EQ(run_task(*ctx), 1);
  EXPECT_EQ(ctx->code.position, 121);
  EXPECT_EQ(reports(f.boxes()),
            (std::vector<Report>{{sjis("実行時のエラー") + " in -1(121:test)",
                                  sjis("アドレス  120 : おかしな命令「04」を実行しました")}}));
  EXPECT_EQ(ctx->top, 120);
}

TEST(RunTask, EveryByteOutsideTheTableIsInvalid) {
  // Lists the gaps between the opcodes in use. Giving one of these bytes a meaning requires taking
  // it out here.
  std::vector<int> invalid = {0x04};
  for (int b = 0x09; b <= 0x0F; ++b) invalid.push_back(b);
  for (int b : {0x11, 0x14, 0x21, 0x24}) invalid.push_back(b);
  for (int b = 0x18; b <= 0x1F; ++b) invalid.push_back(b);
  for (int b = 0x28; b <= 0x7F; ++b) invalid.push_back(b);
  for (int b = 0xC4; b <= 0xCF; ++b) invalid.push_back(b);
  for (int b = 0xD5; b <= 0xFF; ++b) invalid.push_back(b);
  VmFixture f;
  for (const int b : invalid) {
    // One fixture serves all bytes, so the box of the previous byte has to go before exactly one
    // is expected.
    f.platform.dialogs().clear();
    // The leading push puts the byte at offset 1, and the four zeros leave room for the widest
    // operand, so the report cannot come from an instruction cut off by the end.
    auto ctx = f.task(raw({0xD0, b, 0, 0, 0, 0}));
    EXPECT_EQ(run_task(*ctx), 1) << b;
    // Two lower-case digits and the terminating zero.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    ASSERT_EQ(f.boxes().size(), 1u);
    EXPECT_EQ(f.boxes()[0].text, sjis(std::string("アドレス    1 : おかしな命令「") + hex + "」を実行しました"));
  }
}

TEST(RunTask, RunningOffTheEndIsReportedWithoutReadingBeyond) {
  VmFixture f;
  auto ctx = f.task(Bytecode().push_int(1).push_int(2));
  EXPECT_EQ(run_task(*ctx), 1);
  // Equal to the size of the image, the first offset outside it; both pushes have run and nothing
  // further is fetched.
  EXPECT_EQ(ctx->code.position, 2);
  EXPECT_EQ(reports(f.boxes()),
            (std::vector<Report>{{sjis("実行時のエラー") + " in -1(2:test)",
                                  sjis("アドレス    2 : プログラムの範囲外を実行しようとしました")}}));
}

TEST(RunTask, OperandsCutOffByTheEndAreBrokenInstructions) {
  struct Case {
    Bytecode code;
    const char* text;
  };
  // The report names the offset of the opcode, not of the missing byte. In the first case D1 is
  // complete, so the broken instruction is the 00 at offset 1, which has two of its four operand
  // bytes.
  const Case kCases[] = {
      {raw({0xD1, 0x00, 0x01, 0x02}), "アドレス    1 : おかしな命令「00」を実行しました"},
      {raw({0x10, 0x01}), "アドレス    0 : おかしな命令「10」を実行しました"},
      {raw({0x25}), "アドレス    0 : おかしな命令「25」を実行しました"},
      {raw({0x06, 0x00, 0x00}), "アドレス    0 : おかしな命令「06」を実行しました"},
      // A string constant whose record runs past the end of the image.
      {raw({0x22, 0x02, 0x09, 0x00, 'a'}), "アドレス    0 : おかしな命令「22」を実行しました"},
  };
  for (const Case& c : kCases) {
    VmFixture f;
    auto ctx = f.task(c.code);
    EXPECT_EQ(run_task(*ctx), 1);
    ASSERT_EQ(f.boxes().size(), 1u);
    EXPECT_EQ(f.boxes()[0].text, sjis(c.text));
  }
}

TEST(RunTask, OperatorErrorsShowTheStartOfTheRunAsPosition) {
  VmFixture f;
  // kNop takes three bytes, so the second run starts at 3. The operator itself is at offset 5,
  // behind the pushes of 1 and void, yet the caption shows 3.
  auto ctx = f.task(Bytecode().call_command(kNop).push_int(1).push_void().op(0x85).call_command(kNop));
  run_task(*ctx);
  run_task(*ctx);
  EXPECT_EQ(f.boxes().at(0).caption, sjis("演算(<<)エラー") + " in -1(3:test)");
}

TEST(RunTask, ErrorWithoutAWindowStillStopsTheTaskAtTheNextInstruction) {
  VmFixture f;
  // The operator finds an empty stack. The task's state is tested before the next instruction, so
  // neither push runs and top stays 0.
  auto ctx = f.task(Bytecode().op(0x9E).push_int(1).push_int(2).call_command(kNop));
  EXPECT_EQ(run_task(*ctx), 1);
  EXPECT_EQ(ctx->top, 0);
}

// --- Subroutines ----------------------------------------------------------------------

TEST(Subroutine, CallAndReturnKeepValuesAndFrames) {
  VmFixture f;
  Bytecode code;
  const auto sub = code.label();
  // The push is at 0, the call at 1 to 5, kNop at 6 to 8 and the end statement at 9. The
  // subroutine starts at 11, and its kNop ends at 15. The positions 6, 15 and 9 checked below
  // follow from this.
  code.push_int(1).call_sub(sub).call_command(kNop).call_command(kEnd);
  code.bind(sub).push_int(2).call_command(kNop).call_command(kReturn);
  auto ctx = f.task(code);
  run_task(*ctx);  // the call, then the subroutine up to its command
  EXPECT_EQ(ctx->return_depth, 1);
  EXPECT_EQ(ctx->frame_count, 2);
  // The base is the stack height at the call, so the caller's 1 lies below it and counts as an
  // argument.
  EXPECT_EQ(ctx->frame_base(), 1);
  EXPECT_EQ(ctx->returns[0], 6);
  EXPECT_EQ(ctx->code.position, 15);
  run_task(*ctx);  // the return, then the caller up to its command
  EXPECT_EQ(ctx->return_depth, 0);
  EXPECT_EQ(ctx->frame_count, 1);
  EXPECT_EQ(ctx->code.position, 9);
  EXPECT_EQ(ctx->top, 2);  // the result travels back on the stack
  EXPECT_EQ(run_task(*ctx), 1);
  EXPECT_TRUE(f.boxes().empty());
}

TEST(Subroutine, ShortLabelForms) {
  VmFixture f;
  // 0x26 and 0x16 call the subroutine at 8: both return to just after themselves.
  Bytecode code;
  // The one-byte form returns to 2 and the two-byte form to 5. Each call leaves a 3 on the stack.
  code.byte(0x26).byte(8).byte(0x16).u16(8).call_command(kEnd);
  ASSERT_EQ(code.offset(), 7);
  // The filler at 7 is an invalid opcode, so a call landing one byte short would open a report
  // box.
  code.byte(0xFF).push_int(3).call_command(kReturn);
  auto ctx = f.task(code);
  VmFixture::run(*ctx);
  EXPECT_TRUE(f.boxes().empty());
  ASSERT_EQ(ctx->top, 2);
  EXPECT_EQ(f.stack_value(*ctx, 0)->integer(), 3);
  EXPECT_EQ(f.stack_value(*ctx, 1)->integer(), 3);
}

TEST(Subroutine, LabelAtTheImageSizeIsUndefined) {
  VmFixture f;
  Bytecode code;
  // The call fills the whole image of five bytes, so its target 5 is the first offset outside.
  code.call_sub_offset(5);
  ASSERT_EQ(code.offset(), 5);
  auto ctx = f.task(code);
  EXPECT_EQ(run_task(*ctx), 1);
  EXPECT_EQ(reports(f.boxes()),
            (std::vector<Report>{{"(call) in -1(5:test)", sjis("未定義ラベルを関数呼び出しに使用しました")}}));
}

TEST(Subroutine, NegativeLabelIsUndefined) {
  VmFixture f;
  // In the expected caption the first -1 is the line and the second the position, which already
  // holds the call's target when the report is made.
  auto ctx = f.task(Bytecode().call_sub_offset(-1).push_int(1));
  EXPECT_EQ(run_task(*ctx), 1);
  EXPECT_EQ(reports(f.boxes()),
            (std::vector<Report>{{"(call) in -1(-1:test)", sjis("未定義ラベルを関数呼び出しに使用しました")}}));
}

TEST(Subroutine, The255thNestedCallIsTheLastOneAllowed) {
  VmFixture f;
  Bytecode code;
  const auto self = code.label();
  // The first run executes kNop alone; each later one is a call followed by kNop. After run i the
  // depth is therefore i.
  code.bind(self).call_command(kNop).call_sub(self);
  auto ctx = f.task(code);
  for (int i = 0; i <= 255; ++i) {
    ASSERT_EQ(run_task(*ctx), 0) << i;  // i calls, each followed by the command
    ASSERT_EQ(ctx->return_depth, i);
  }
  // One frame for each of the 255 calls and one for the task itself.
  EXPECT_EQ(ctx->frame_count, 256);
  EXPECT_TRUE(f.boxes().empty());
  // The 256th call fails before its operand is read, as position 4 is just behind its opcode at 3.
  // The depth stays 255, so the failed call has stored no return address.
  EXPECT_EQ(run_task(*ctx), 1);
  EXPECT_EQ(ctx->return_depth, 255);
  EXPECT_EQ(reports(f.boxes()),
            (std::vector<Report>{{"(call) in -1(4:test)",
                                  sjis("パラメータスタックレベルを超えました\n不当な再帰呼び出しと思われます")}}));
}

TEST(Subroutine, FullReturnStackIsReportedFirst) {
  VmFixture f;
  Bytecode code;
  const auto self = code.label();
  code.bind(self).call_sub(self);
  auto ctx = f.task(code);
  // Set by hand, because nested calls reach the frame limit of the test above first. One frame is
  // in use here, so the report can come from the return stack alone.
  ctx->return_depth = kMaxReturnDepth;
  EXPECT_EQ(run_task(*ctx), 1);
  EXPECT_EQ(reports(f.boxes()),
            (std::vector<Report>{{"(call) in -1(1:test)",
                                  sjis("リターンスタックレベルを超えました\n不当な再帰呼び出しと思われます")}}));
}

// --- Jumps and returns ----------------------------------------------------------------

TEST(Jumps, GotoGoesOnAtItsLabelInTheSameRun) {
  VmFixture f;
  Bytecode code;
  const auto there = code.label();
  // The label push takes 5 bytes, goto 2, and the skipped push and end statement 3, which puts the
  // label at 10. The push and kNop there bring the position to 10 + 1 + 3 = 14.
  code.push_label(there).call_command(kGoto).push_int(1).call_command(kEnd);
  code.bind(there).push_int(2).call_command(kNop).call_command(kEnd);
  auto ctx = f.task(code);
  EXPECT_EQ(run_task(*ctx), 0);  // the jump, then up to the command at the label
  EXPECT_EQ(ctx->code.position, 14);
  EXPECT_EQ(f.stack_value(*ctx, 0)->integer(), 2);
  EXPECT_EQ(ctx->top, 1);
  EXPECT_EQ(run_task(*ctx), 1);
}

TEST(Jumps, ShortcutOpcodesCallTheirStatements) {
  VmFixture f;
  Bytecode code;
  const auto there = code.label(), sub = code.label();
  code.push_label(there).byte(0xC2);                                              // goto
  // The condition is on top and the label below it, so the label is pushed first. It is pushed at
  // 9, the 0 at 14, and C1 stands at 15. The target is 20, and kNop there ends at 23. Falling
  // through would push the 9 instead.
  code.bind(there).call_command(kNop).push_label(sub).push_int(0).byte(0xC1);  // ifgoto to the label below
  code.push_int(9).call_command(kEnd);
  code.bind(sub).call_command(kNop).call_sub(there);
  auto ctx = f.task(code);
  run_task(*ctx);
  EXPECT_EQ(ctx->code.position, 9);
  run_task(*ctx);
  EXPECT_EQ(ctx->code.position, 23);
  EXPECT_EQ(ctx->top, 0);
}

TEST(Jumps, ConditionalJumpsTakeOnlyIntegers) {
  struct Case {
    const char* what;
    Bytecode condition;
    bool ifgoto_jumps, nifgoto_jumps;
  };
  // ifgoto jumps on the integer 0 and nifgoto on the other integers. A real, even 0.0, and a void
  // make neither jump, and that is no error: execution goes on behind the statement.
  const Case kCases[] = {
      {"integer 0", Bytecode().push_int(0), true, false},
      {"integer 5", Bytecode().push_int(5), false, true},
      {"integer -1", Bytecode().push_int(-1), false, true},
      {"real 0.0", Bytecode().push_real(0.0f), false, false},
      {"real 1.0", Bytecode().push_real(1.0f), false, false},
      {"void", Bytecode().push_void(), false, false},
  };
  for (const Case& c : kCases)
    for (const std::int32_t statement : {kIfGoto, kNifGoto}) {
      VmFixture f;
      Bytecode code;
      const auto there = code.label();
      code.push_label(there);
      // Appends the condition's bytes behind the label push, so the condition ends up on top of
      // the stack.
      for (const std::uint8_t b : c.condition.image()) code.byte(b);
      code.call_command(statement).push_int(1).call_command(kEnd).bind(there).push_int(2).call_command(kEnd);
      auto ctx = f.task(code);
      VmFixture::run(*ctx);
      // Each path pushes one value before it ends: 1 when execution falls through, 2 at the label.
      const bool jumped = f.stack_value(*ctx, 0)->integer() == 2;
      EXPECT_EQ(jumped, statement == kIfGoto ? c.ifgoto_jumps : c.nifgoto_jumps) << c.what << " " << statement;
      EXPECT_EQ(ctx->top, 1);
      EXPECT_TRUE(f.boxes().empty());
    }
}

TEST(Jumps, Reports) {
  struct Case {
    Bytecode code;
    std::vector<Report> reports;
  };
  // A goto on an empty stack reports twice, first for the missing parameter and then for the
  // unusable one. The conditions for ifgoto and nifgoto are chosen so that each wants to jump, as
  // the reports concern the label below the condition.
  const Case kCases[] = {
      {Bytecode().push_int(3).call_command(kGoto), {{"goto in -1(3:test)", sjis("パラメータが変です")}}},
      {Bytecode().call_command(kGoto),
       {{"ngetvar in -1(2:test)", sjis("パラメータがたりません")}, {"goto in -1(2:test)", sjis("パラメータが変です")}}},
      {Bytecode().push_label_offset(-4).push_int(0).call_command(kIfGoto),
       {{"ifgoto in -4(-4:test)", sjis("飛び先がありません")}}},
      {Bytecode().push_int(7).push_int(0).call_command(kIfGoto),
       {{"ifgoto in -1(5:test)", sjis("パラメータがありません")}}},
      {Bytecode().push_int(7).push_int(1).call_command(kNifGoto),
       {{"nifgoto in -1(5:test)", sjis("パラメータがありません")}}},
      {Bytecode().call_command(kReturn), {{"return in -1(2:test)", sjis("呼び出しのないreturnです")}}},
  };
  for (const Case& c : kCases) {
    VmFixture f;
    auto ctx = f.task(c.code);
    // One case, picked by its expected caption, gets its own line number. Its second -4 is the
    // position, which already holds the negative target when ifgoto reports it.
    if (c.reports[0].caption.starts_with("ifgoto in -4")) ctx->line = -4;
    EXPECT_EQ(run_task(*ctx), 1);
    EXPECT_EQ(reports(f.boxes()), c.reports);
    EXPECT_EQ(ctx->top, 0);
  }
}

TEST(Jumps, JumpOutsideTheImageIsStoppedBeforeAnythingIsRead) {
  // goto itself reports neither offset. The check before the next instruction stops the task, so
  // the report carries the general run-time caption, with the target as position and again in the
  // text, padded to five columns.
  for (const std::int32_t target : {1000, -3}) {
    VmFixture f;
    auto ctx = f.task(Bytecode().push_label_offset(target).call_command(kGoto));
    EXPECT_EQ(run_task(*ctx), 1);  // the jump, then the position is checked
    EXPECT_EQ(reports(f.boxes()),
              (std::vector<Report>{{sjis("実行時のエラー") + " in -1(" + std::to_string(target) + ":test)",
                                    sjis_printf("アドレス%5d : プログラムの範囲外を実行しようとしました", target)}}));
  }
}

// --- Command banks --------------------------------------------------------------------

TEST(CommandBanks, NumbersSelectTheirBank) {
  struct Case {
    std::int32_t number;
    CommandBank bank;
  };
  // Core and Functions share the first 256 numbers, half each, and the next four banks have 256
  // each. Sound takes the rest, from 1280 up and the negative numbers, so both ends of the integer
  // range have a bank.
  const Case kCases[] = {
      {0, CommandBank::Core},        {127, CommandBank::Core},       {128, CommandBank::Functions},
      {255, CommandBank::Functions}, {256, CommandBank::System},     {511, CommandBank::System},
      {512, CommandBank::Graphics},  {767, CommandBank::Graphics},   {768, CommandBank::Sprites},
      {1023, CommandBank::Sprites},  {1024, CommandBank::Files},     {1279, CommandBank::Files},
      {1280, CommandBank::Sound},    {INT32_MAX, CommandBank::Sound}, {-1, CommandBank::Sound},
      {INT32_MIN, CommandBank::Sound},
  };
  for (const Case& c : kCases) EXPECT_EQ(bank_of(c.number), c.bank) << c.number;
}

// Pushes the number it was called by, so one handler can stand behind several entries and the
// stack shows which was used.
void sound_a(ScriptContext& ctx, std::int32_t n) { push_integer(ctx, n); }

TEST(CommandBanks, RegistrationRefusesMisplacedRepeatedOrSecondTables) {
  VmFixture f;
  // 600 belongs to the Graphics range and so has no place in a Files table.
  static constexpr CommandEntry kMisplaced[] = {{600, "x", &sound_a}};
  static constexpr CommandEntry kRepeated[] = {{1030, "x", &sound_a}, {1030, "y", &sound_a}};
  static constexpr CommandEntry kNoHandler[] = {{1040, "x", nullptr}};
  static constexpr CommandEntry kSound[] = {{-5, "minus", &sound_a}, {5000, "far", &sound_a}};
  EXPECT_FALSE(f.machine.register_bank(CommandBank::Files, kMisplaced));
  EXPECT_FALSE(f.machine.register_bank(CommandBank::Files, kRepeated));
  EXPECT_FALSE(f.machine.register_bank(CommandBank::Files, kNoHandler));
  // A refused table leaves the bank unregistered, not partly filled.
  EXPECT_FALSE(f.machine.commands().has_bank(CommandBank::Files));
  EXPECT_FALSE(f.machine.register_bank(CommandBank::Core, core_statements()));  // already there
  EXPECT_FALSE(f.machine.register_bank(CommandBank::Functions, builtin_functions()));
  EXPECT_FALSE(f.machine.register_bank(CommandBank::System, kTestBank));
  // Both numbers select the Sound bank, one as a negative and one as lying above 1279.
  ASSERT_TRUE(f.machine.register_bank(CommandBank::Sound, kSound));
  // The 0 takes stack index 0, so the numbers pushed by the two commands are at 1 and 2.
  auto ctx = f.task(Bytecode().push_int(0).call_command(-5).call_command(5000));
  run_task(*ctx);
  run_task(*ctx);
  EXPECT_EQ(f.stack_value(*ctx, 1)->integer(), -5);
  EXPECT_EQ(f.stack_value(*ctx, 2)->integer(), 5000);
}

TEST(CommandBanks, CoreTableHasTheStatementsOfThisMachine) {
  std::vector<std::pair<std::int32_t, std::string>> got;
  // Compares numbers, names and order, so a statement that is added, renamed or moved has to be
  // changed in this list too. The gap from 4 to 16 matters to the next test, which uses 5 as an
  // unknown command.
  for (const CommandEntry& e : core_statements()) got.emplace_back(e.number, std::string(e.name));
  EXPECT_EQ(got, (std::vector<std::pair<std::int32_t, std::string>>{
                     {1, "goto"},         {2, "ifgoto"},    {3, "nifgoto"},   {17, "return"},     {18, "end"},
                     {19, "exec"},        {20, "spawn"},    {21, "taskid"},   {22, "lineno"},     {23, "scriptname"},
                     {24, "title"},       {25, "bindval"},  {26, "droplevel"}, {27, "retaddr"},   {28, "argcount"},
                     {29, "typeof"},      {30, "bindref"},  {31, "unbind"},   {32, "int"},        {33, "dim"},
                     {34, "global"},      {35, "dimsize"},  {36, "secondname"}, {37, "poolctl"}}));
}

TEST(CommandBanks, UnknownCommandIsLoggedOncePerNumberAndIgnored) {
  VmFixture f;
  // 5 falls in a gap of the core table, while 600 and -7 belong to the Graphics and Sound banks.
  // All are treated alike: logged, then passed over.
  auto ctx = f.task(Bytecode()
                        .call_command(5)
                        .call_command(600)
                        .call_command(5)
                        .call_command(-7)
                        .call_command(600)
                        .push_int(1)
                        .call_command(kEnd));
  // One run per command, five unknown ones and the end statement. The push is no command and
  // shares the last run.
  EXPECT_EQ(VmFixture::run(*ctx), 6);
  EXPECT_TRUE(f.boxes().empty());
  const std::string caption = sjis("未定義の命令");
  // Builds the whole text of one entry, time included, so the comparison needs the fixture's clock
  // to stand still.
  auto entry = [&](int n) {
    return "2000/01/01 12:00:00\r\n" + caption + "\r\n" +
           sjis_printf("命令番号 %d の命令は用意されていません（無視して続けます）", n) + "\r\n\r\n";
  };
  // Entries come in the order of first use; the second 5 and the second 600 add nothing.
  EXPECT_EQ(f.log(), entry(5) + entry(600) + entry(-7));
  EXPECT_EQ(ctx->top, 1);
}

}  // namespace
}  // namespace kobu::vm::testing

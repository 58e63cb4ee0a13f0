// The debugger's instruction hook: called before every instruction, including those the
// interpreter's inner loop would run, with the same results as without it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vm/vm_fixture.h"
#include "vm/instruction_hook.h"

namespace kobu::vm::testing {
namespace {

struct RecordingHook final : InstructionHook {
  std::vector<std::int32_t> offsets;
  // No instruction has a negative offset, so by default the hook only records.
  std::int32_t quit_at = -1;
  void before_instruction(ScriptContext& ctx, std::int32_t offset) override {
    // Recorded before the quit is asked for, so the offset that triggers it is still in the list.
    offsets.push_back(offset);
    if (offset == quit_at) ctx.machine().host_state().quit_flag = 1;
  }
};

Bytecode counting_code() {
  // $5 = 3; $5 += 1; then a command.
  return Bytecode().set(5, 3).end_statement().push_var(5).push_int(1).op(0x99).end_statement().call_command(kNop);
}

std::int32_t variable_5(VmFixture& f, ScriptContext& ctx) {
  // -1 stands for a variable that was not found, which cannot be mistaken for the 3 or 4 expected
  // below.
  const Variable* v = f.machine.variables().find(ctx.locals.lookup(5));
  return v ? f.machine.pool()[v->slots[0]].integer() : -1;
}

TEST(InstructionHook, SeesEveryInstructionAndChangesNoResult) {
  VmFixture plain;
  auto without = plain.task(counting_code());
  EXPECT_EQ(run_task(*without), 0);

  VmFixture f;
  RecordingHook hook;
  f.machine.set_instruction_hook(&hook);
  auto with = f.task(counting_code());
  EXPECT_EQ(run_task(*with), 0);
  // Each push_var takes two bytes, the small integers, operators and statement ends one: $5 = 3
  // sits at 0, 2 and 3 with its end at 4, the addition at 5, 7 and 8 with its end at 9, and the
  // command at 10.
  EXPECT_EQ(hook.offsets, (std::vector<std::int32_t>{0, 2, 3, 4, 5, 7, 8, 9, 10}));
  EXPECT_EQ(variable_5(f, *with), 4);
  EXPECT_EQ(variable_5(plain, *without), 4);
  EXPECT_EQ(with->code.position, without->code.position);
  EXPECT_EQ(with->top, without->top);
}

TEST(InstructionHook, AQuitAskedForInTheHookStopsBeforeTheInstruction) {
  VmFixture f;
  RecordingHook hook;
  hook.quit_at = 5;
  f.machine.set_instruction_hook(&hook);
  auto ctx = f.task(counting_code());
  run_task(*ctx);
  EXPECT_EQ(hook.offsets.back(), 5);
  EXPECT_EQ(ctx->code.position, 5);
  // Offset 5 starts the addition, so only $5 = 3 has taken effect.
  EXPECT_EQ(variable_5(f, *ctx), 3);
}

}  // namespace
}  // namespace kobu::vm::testing

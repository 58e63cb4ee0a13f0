#pragma once
// The bytecode interpreter: runs one task from its stored code position until its next
// command other than a jump or a return.
#include <cstdint>

namespace kobu::vm {

class ScriptContext;

// Executes pushes and operators up to and including the first command call, then returns
// the task's state (0 running, 1 ended). Jumps (commands 1 to 3), returns (17) and
// subroutine calls only move the position, so the task goes on through them, as the
// scheduler would have run it on at once. Returns at once while quit_flag is set, and
// stops at the instruction boundary where the task has ended.
//
// The stored code position is written only at command calls, subroutine calls and broken
// instructions; pushes and operators advance a running position of their own. A position
// outside the image (running off its end, or a jump that left it), an operand or string
// record that runs past the end, and an invalid opcode all end the task with the
// "実行時のエラー" report; nothing is ever read outside the image.
//
// Each instruction takes one from the machine's instruction budget; when it is spent the
// position is stored, quit_flag becomes 1 and the run returns before the instruction.
std::int32_t run_task(ScriptContext& ctx);

}  // namespace kobu::vm

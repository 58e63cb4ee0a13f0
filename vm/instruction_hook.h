#pragma once
// What a debugger sees of the interpreter: a call before each instruction a task executes.
// The machine knows nothing of who listens; with no hook set the interpreter runs as if
// there were none (its inner loop included).
#include <cstdint>

namespace kobu::vm {

class ScriptContext;

class InstructionHook {
 public:
  virtual ~InstructionHook() = default;
  // The task is about to execute the instruction at `offset` of its code image. The hook
  // may stop here (the main thread waits in it) and may change variables; it must not
  // end the task or release anything.
  virtual void before_instruction(ScriptContext& ctx, std::int32_t offset) = 0;
};

}  // namespace kobu::vm

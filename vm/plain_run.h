#pragma once
// The interpreter's inner loop for the plain cases of its commonest instructions: pushes,
// and operators, assignments, conditional jumps, subroutine calls and returns on integers
// held in the stack or in scalar variables.
//
// It takes and gives back exactly the pool entries the general routines would, in the
// same order (a pushed reference's entry receives the copy of the variable, a result takes
// the first free entry before its operands are released, left operand first), so the free
// chain, the entries counted as used and the types they keep are what the general
// routines leave. What it leaves out is only what nobody sees: lookups done twice, the
// general pops' checks and hand-overs, the dispatch on types. It never reports, never
// shows a box (an instruction that would need a pool entry while none is free goes to the
// general routines, which show it) and never creates a variable, so nothing can change the
// task's state, quit_flag or a pending release while it runs.
#include <cstdint>

namespace kobu::vm {

class ScriptContext;

// Executes instructions from code position p while they are plain cases, taking each from
// the machine's instruction budget; returns the position of the first one it left to the
// general routines (not executed). With `jumps` false, conditional jumps, calls and
// returns are left too (a release is pending: the general way returns to the scheduler
// after them).
std::int32_t run_plain(ScriptContext& ctx, std::int32_t p, bool jumps);

}  // namespace kobu::vm

#pragma once
// Script tasks: the 256-slot task table, the run list through it, the scheduling pass and
// spawning.
#include <array>
#include <cstdint>
#include <memory>

#include "vm/limits.h"
#include "vm/script_context.h"

namespace kobu::vm {

class Machine;

class TaskTable {
 public:
  ScriptContext* at(std::int32_t slot) const {
    return slot >= 0 && slot < kMaxTasks ? slots_[static_cast<std::size_t>(slot)].get() : nullptr;
  }
  // The lowest empty slot not below `from`, or -1.
  std::int32_t lowest_free(std::int32_t from) const;
  void place(std::int32_t slot, std::unique_ptr<ScriptContext> ctx) {
    slots_[static_cast<std::size_t>(slot)] = std::move(ctx);
  }
  std::unique_ptr<ScriptContext> take(std::int32_t slot) { return std::move(slots_[static_cast<std::size_t>(slot)]); }
  std::int32_t occupied() const;

 private:
  std::array<std::unique_ptr<ScriptContext>, kMaxTasks> slots_;
};

// A new context: no code, state 1 (ended until a script is loaded), line 0, no names, the
// stacks reset.
std::unique_ptr<ScriptContext> create_context(Machine& machine);
// Empties the local table, the parameter stack (releasing its values) and the subroutine
// stacks. The local variables are released as well whether or not `free_variables` is
// set: once the table forgets them nothing can reach them again, so keeping them would
// only leak them. The code image, state, wake-up time, links and names are kept.
void reset_context(ScriptContext& ctx, bool free_variables);
// Releases the code image (its bytes when owned), the local variables, the values left on
// the stack and the names, then the context.
void destroy_context(std::unique_ptr<ScriptContext> ctx);

enum class PassResult { Continue, Stop };

// One scheduling pass: every due task of the run list (wake-up time < now) runs until it
// yields or ends; ended tasks are removed at once. Stop when a task ended while quit_flag
// was set, or when the machine was released while a task was running (see
// Machine::release_all); the main loop then ends.
PassResult run_due_tasks(Machine& machine, std::int32_t now);

// Core statement 20: starts the script named by the caller's arguments in the lowest free
// slot from 1 up, linked right after the caller; pushes the slot, or -1 when the table is
// full or the script cannot be started.
std::int32_t spawn_task(ScriptContext& caller);

}  // namespace kobu::vm

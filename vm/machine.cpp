/*
 * Sets up the script machine, starts its main task and takes its parts down again. The public
 * release calls all lead to release_now, which acts at once when no task runs and otherwise notes
 * the steps in pending_release_. finish_deferred_release carries those out after the run has
 * ended.
 */
#include "vm/machine.h"

#include "vm/builtin_functions.h"
#include "vm/core_statements.h"

namespace kobu::vm {

engine::Runtime& ScriptContext::runtime() const { return machine_->runtime(); }

Machine::Machine(base::Diagnostics& diagnostics, base::HostState& host_state, platform::Dialogs& dialogs,
                 std::int32_t pool_size, ResourceLoader load_resource, engine::Runtime* runtime)
    : diagnostics_(diagnostics),
      host_state_(host_state),
      dialogs_(dialogs),
      runtime_(runtime),
      load_resource_(std::move(load_resource)),
      pool_(pool_size) {
  commands_.register_bank(CommandBank::Core, core_statements());
  commands_.register_bank(CommandBank::Functions, builtin_functions());
}

Machine::~Machine() {
  // With a count above zero release_now would only record the steps, and nobody would be left to
  // complete them.
  running_ = 0;
  release_now(kReleaseTasks | kReleaseGlobals | kDestroyPool | kReleaseCache);
}

void Machine::recreate_pool(std::int32_t size) {
  // Handles of the old pool would name unrelated values of the new one, so nobody keeps
  // any: stacks keep their depth with empty entries, variables keep their shape.
  for (std::int32_t s = 0; s < kMaxTasks; ++s)
    if (ScriptContext* t = tasks_.at(s)) t->stack.fill(kNoValue);
  variables_.forget_values();
  pool_.create(size);
}

bool Machine::start_main_task(std::string_view script_name) {
  if (tasks_.at(0)) return false;
  std::unique_ptr<ScriptContext> task = create_context(*this);
  if (!load_script(*task, script_name)) {
    destroy_context(std::move(task));
    return false;
  }
  task->slot = 0;
  task->next = -1;
  // The task enters the table only once its script has loaded, so a failed load leaves slot 0
  // empty.
  tasks_.place(0, std::move(task));
  return true;
}

void Machine::release_tasks() { release_now(kReleaseTasks); }
void Machine::release_globals() { release_now(kReleaseGlobals); }
void Machine::destroy_pool() { release_now(kDestroyPool); }
void Machine::release_object_cache() { release_now(kReleaseCache); }
void Machine::release_all() { release_now(kReleaseTasks | kReleaseGlobals | kDestroyPool | kReleaseCache); }

bool Machine::finish_deferred_release() {
  if (running() || pending_release_ == 0) return false;
  const unsigned steps = pending_release_;
  pending_release_ = 0;
  release_now(steps);
  return true;
}

void Machine::release_now(unsigned steps) {
  if (running()) {
    // Steps are bits, so repeated requests merge: tasks (1) and then cache (8) leave 9, done later
    // in one pass.
    pending_release_ |= steps;
    return;
  }
  if (steps & kReleaseTasks)
    for (std::int32_t s = 0; s < kMaxTasks; ++s) destroy_context(tasks_.take(s));
  // Must come before the pool is destroyed, since releasing the globals still works on it.
  if (steps & kReleaseGlobals) globals_.release(variables_, pool_);
  if (steps & kDestroyPool) pool_.destroy();
  if (steps & kReleaseCache) {
    // A task still alive must not keep pointing at the freed images.
    for (std::int32_t s = 0; s < kMaxTasks; ++s)
      if (ScriptContext* t = tasks_.at(s); t && t->code.shared) t->code = CodeImage{};
    cache_.clear();
  }
}

}  // namespace kobu::vm

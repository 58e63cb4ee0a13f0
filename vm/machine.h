#pragma once
// The script virtual machine: the value pool, the variable store and global variables, the
// object cache, the task table and the command banks, owned by the one engine::Runtime.
//
// Memory safety of the representation: values are pool handles, variables are store
// indices and element slots are checked SlotRefs (value_pool.h, variables.h, slot_ref.h),
// so nothing a script does, and no corrupt object file, makes the machine touch freed or
// foreign memory.
//
// Release while a task runs: a script error destroys the main window from inside the
// failing command, and modal boxes pump messages in the middle of commands, so the
// shutdown release can be asked for while a task is executing. Releasing then would free
// the running task, its stack and its code under the command. Instead, while run_task is
// active the release steps are only recorded; the scheduler completes them as soon as
// run_task has returned (no command is running any more) and returns Stop, so the main
// loop ends without touching a task again.
#include <cstdint>
#include <string_view>

#include "base/diagnostics.h"
#include "base/host_state.h"
#include "platform/dialogs.h"
#include "vm/command_banks.h"
#include "vm/host_services.h"
#include "vm/instruction_hook.h"
#include "vm/object_cache.h"
#include "vm/random_numbers.h"
#include "vm/tasks.h"
#include "vm/value_pool.h"
#include "vm/variables.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::base {
class StateWriter;
class StateReader;
}  // namespace kobu::base

namespace kobu::vm {

class Machine {
 public:
  // `runtime` is what ScriptContext::runtime() hands to the banks of other folders; it may
  // be null for a machine used on its own.
  Machine(base::Diagnostics& diagnostics, base::HostState& host_state, platform::Dialogs& dialogs,
          std::int32_t pool_size, ResourceLoader load_resource, engine::Runtime* runtime = nullptr);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  ValuePool& pool() { return pool_; }
  VariableStore& variables() { return variables_; }
  VariableTable& globals() { return globals_; }
  ObjectCache& object_cache() { return cache_; }
  TaskTable& tasks() { return tasks_; }
  CommandRegistry& commands() { return commands_; }

  base::Diagnostics& diagnostics() { return diagnostics_; }
  base::HostState& host_state() { return host_state_; }
  platform::Dialogs& dialogs() { return dialogs_; }
  engine::Runtime& runtime() const { return *runtime_; }
  std::int32_t clock_ms() { return diagnostics_.clock_ms(); }

  void set_resource_loader(ResourceLoader load_resource) { load_resource_ = std::move(load_resource); }
  const ResourceLoader& resource_loader() const { return load_resource_; }

  // The host's characters, input method, window title and fonts (host_services.h). A
  // machine on its own has the neutral services; nullptr brings them back. The services
  // must outlive their use by the machine.
  HostServices& host_services() { return *services_; }
  void set_host_services(HostServices* services) { services_ = services ? services : &neutral_services_; }

  // The random numbers of the built-in functions 144 to 146.
  CrtRandom& random() { return random_; }

  // Creates the value pool anew with `size` entries (start-up, core statement 37). Values
  // are not carried over: every variable slot and stack entry becomes empty.
  void recreate_pool(std::int32_t size);

  // Enters a command bank's table (see CommandRegistry::register_bank).
  bool register_bank(CommandBank bank, std::span<const CommandEntry> table) {
    return commands_.register_bank(bank, table);
  }

  // Slot 0: a fresh main task running `script_name`. False (slot left empty) when the
  // slot is taken or the script cannot be loaded; start-up reports that itself.
  bool start_main_task(std::string_view script_name);

  // The shutdown release steps, in the order the window's destruction runs them. While a
  // task is running they are deferred (see above).
  void release_tasks();
  void release_globals();
  void destroy_pool();
  void release_object_cache();
  void release_all();
  bool release_pending() const { return pending_release_ != 0; }
  // Completes deferred release steps once no task is running; true when any were done.
  bool finish_deferred_release();

  // How many more instructions the interpreter may execute, for runs of untrusted scripts
  // that must end (tests, fuzzing): once spent, the next instruction is not executed and
  // quit_flag is set to 1, so the run ends the way a subsystem's quit request ends it.
  // kUnlimitedInstructions (the default) never runs out and is never counted down.
  static constexpr std::int64_t kUnlimitedInstructions = -1;
  void set_instruction_budget(std::int64_t instructions) { instructions_left_ = instructions; }
  std::int64_t instructions_left() const { return instructions_left_; }
  // Called by the interpreter before each instruction; false when the budget is spent.
  bool take_instruction() {
    if (instructions_left_ == 0) return false;
    if (instructions_left_ > 0) --instructions_left_;
    return true;
  }

  // The debugger's look at each instruction (instruction_hook.h); nullptr, the default,
  // leaves the interpreter's inner loop in use and costs nothing.
  void set_instruction_hook(InstructionHook* hook) { hook_ = hook; }
  InstructionHook* instruction_hook() const { return hook_; }
  // The whole machine between two passes: the pool, the variables, the object files in use,
  // every task and the random generator (machine_state.cpp). load_state changes nothing
  // unless the whole of it reads; it must not be called while a task runs.
  void save_state(base::StateWriter& out) const;
  bool load_state(base::StateReader& in);

  // Nesting depth of run_task (kept by the interpreter).
  bool running() const { return running_ > 0; }
  void enter_run() { ++running_; }
  void leave_run() { --running_; }

 private:
  enum : unsigned { kReleaseTasks = 1, kReleaseGlobals = 2, kDestroyPool = 4, kReleaseCache = 8 };
  void release_now(unsigned steps);

  base::Diagnostics& diagnostics_;
  base::HostState& host_state_;
  platform::Dialogs& dialogs_;
  engine::Runtime* runtime_;
  ResourceLoader load_resource_;
  HostServices neutral_services_;
  HostServices* services_ = &neutral_services_;
  CrtRandom random_;
  ValuePool pool_;
  VariableStore variables_;
  VariableTable globals_;
  ObjectCache cache_;
  TaskTable tasks_;
  CommandRegistry commands_;
  std::int32_t running_ = 0;
  unsigned pending_release_ = 0;
  std::int64_t instructions_left_ = kUnlimitedInstructions;
  InstructionHook* hook_ = nullptr;
};

}  // namespace kobu::vm

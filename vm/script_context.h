#pragma once
// One script task: its code image, local variables, parameter stack, subroutine stacks and
// wake-up time. Contexts live in the machine's TaskTable and are made by create_context.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "vm/code_image.h"
#include "vm/limits.h"
#include "vm/value_pool.h"
#include "vm/variables.h"

namespace kobu::engine {
class Runtime;
}

namespace kobu::vm {

class Machine;

class ScriptContext {
 public:
  explicit ScriptContext(Machine& machine) : machine_(&machine) { stack.fill(kNoValue); }
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  Machine& machine() const { return *machine_; }
  // The whole program, for the command banks of other folders (graphics, sprites, files,
  // sound). Code of the machine itself uses only the Machine's own references.
  engine::Runtime& runtime() const;

  // The parameter-stack level at which the current subroutine's own values begin.
  std::int32_t frame_base() const { return frames[static_cast<std::size_t>(frame_count - 1)]; }
  // Entries between the current frame base and the top (negative when values below the
  // base were popped).
  std::int32_t frame_values() const { return top - frame_base(); }

  CodeImage code;
  VariableTable locals;
  // Entries 0 .. top - 1 are in use; each is empty (kNoValue) or owns one value. A pop
  // transfers ownership to the caller.
  std::array<ValueHandle, kStackSize> stack;
  std::int32_t top = 0;
  std::array<std::int32_t, kMaxReturnDepth> returns{};
  std::int32_t return_depth = 0;
  // Parameter-stack levels; entry frame_count - 1 is the current frame base. Always
  // 1 <= frame_count <= kMaxFrames.
  std::array<std::int32_t, kMaxFrames> frames{};
  std::int32_t frame_count = 1;
  // 0 running, 1 ended.
  std::int32_t state = 1;
  // Clock value in ms; the task runs only once the clock has passed it.
  std::int32_t wake_time = 0;
  // The task's index in the task table and the next task of the run list (-1 at the end).
  std::int32_t slot = -1;
  std::int32_t next = -1;
  // The source line shown in error captions; -1 after loading.
  std::int32_t line = 0;
  // The name shown in error captions, and the second name; none until set.
  std::optional<std::string> script_name;
  std::optional<std::string> second_name;

 private:
  Machine* machine_;
};

}  // namespace kobu::vm

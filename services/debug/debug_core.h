#pragma once
// The debugger's core: breakpoints by object file and offset (or by source line through
// the line maps kobu-asm writes), pausing and stepping between instructions, the stacks
// of tasks, and their variables and values as scripts see them. It knows the machine and
// nothing of the protocol a front end speaks; everything here runs on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/asm/line_map.h"
#include "vm/instruction_hook.h"
#include "vm/value.h"

namespace kobu::vm {
class Machine;
class ScriptContext;
}  // namespace kobu::vm

namespace kobu::services::debug {

// Where a task stands: its object file (the script name it was loaded by) and an offset.
struct CodePlace {
  std::string object;  // CP932
  std::int32_t offset = 0;
  // From the object's line map, when it has one.
  std::string source;  // disk path, UTF-8
  int line = 0;        // 0 when unknown
  // The line is one of the object's disassembly (it has no line map).
  bool disassembly = false;
};

// A value as a script sees it: the type and its text (CP932).
struct ValueView {
  vm::ValueType type = vm::ValueType::NeverUsed;
  bool empty = false;  // an element slot that holds no value
  std::string text;
  friend bool operator==(const ValueView&, const ValueView&) = default;
};

struct VariableView {
  std::int32_t id = 0;
  std::string name;  // the maker's name from the line map, or empty
  std::int32_t dim1 = 0, dim2 = 0;  // as the variable holds them (see vm/variables.h)
  std::vector<ValueView> elements;
};

enum class StopReason { Breakpoint, Step, Pause, Entry, Exception, DataBreakpoint };
enum class StepKind { Instruction, Line, Over, OverInstruction, Out };

class DebugCore final : public vm::InstructionHook {
 public:
  explicit DebugCore(vm::Machine& machine);
  ~DebugCore() override;
  DebugCore(const DebugCore&) = delete;
  DebugCore& operator=(const DebugCore&) = delete;

  // Called on the main thread when a task stops before an instruction; the front end
  // answers requests inside it and returns once it has chosen how to go on (resume or
  // step). `idle` is called before each instruction while running, for requests that
  // came meanwhile.
  struct Listener {
    std::function<void(StopReason, std::int32_t slot)> stopped;
    std::function<void()> idle;
  };
  void set_listener(Listener listener) { listener_ = std::move(listener); }
  // What stands the game still while a task is stopped (its time and its input), told
  // true at a stop and false as it goes on. Without one, a stop holds the game's clock
  // through the diagnostics alone.
  void set_hold(std::function<void(bool)> hold) { hold_ = std::move(hold); }

  // Breakpoints of one object file (CP932 name), by offset; replaces the earlier ones.
  void set_offset_breakpoints(const std::string& object, const std::set<std::int32_t>& offsets);
  // Breakpoints of one source file by line; replaces the earlier ones of that source.
  // For each line: the line it lands on (the first with code at or after it), or nothing
  // while no loaded object holds code of the file.
  std::vector<std::optional<int>> set_line_breakpoints(const std::string& source, const std::vector<int>& lines);
  // Breakpoints on lines of an object's disassembly; each lands as a source line does.
  std::vector<std::optional<int>> set_disassembly_breakpoints(const std::string& object, const std::vector<int>& lines);
  // The kobu-dis text of an object without a line map (UTF-8), whose lines stack traces
  // give; nothing for an object with a map or one that cannot be read.
  const std::string* disassembly(const std::string& object);
  // An object's instructions as kobu-dis writes them, in offset order (the text without
  // its offset comment); empty when the object cannot be read.
  struct Instruction {
    std::int32_t offset = 0;
    std::string text;  // UTF-8
  };
  const std::vector<Instruction>& instructions(const std::string& object);
  // The objects looked at so far (every task's, and those asked about).
  std::vector<std::string> objects() const;
  // Breakpoints on labels, found in the line maps of the objects loaded so far and later.
  void set_label_breakpoints(const std::vector<std::string>& labels);

  // Stops before the box of each script error, of each script warning, or of both.
  void set_report_stops(bool errors, bool warnings);
  // What the last stop was for when it was a report: its name and message (CP932).
  const std::string& stop_text() const { return stop_text_; }

  // Stops at the next instruction any task executes.
  void pause(StopReason why = StopReason::Pause) {
    pause_ = true;
    pause_reason_ = why;
  }
  // From a stop: goes on until the next breakpoint or pause.
  void resume();
  // From a stop: goes on until the task `slot` has made the step.
  void step(std::int32_t slot, StepKind kind);
  bool stopped() const { return stopped_ctx_ != nullptr; }
  std::int32_t stopped_slot() const;

  // The slots of the task table that hold a task, in slot order, with their script names.
  std::vector<std::pair<std::int32_t, std::string>> tasks() const;
  // The call stack of a task, innermost first; empty for an empty slot.
  std::vector<CodePlace> stack_trace(std::int32_t slot);
  // A task's local variables, or the globals for slot -1, in id order.
  std::vector<VariableView> variables(std::int32_t slot);
  // One variable of a task (its local one, else the global) or of the globals (slot -1).
  std::optional<VariableView> variable(std::int32_t slot, std::int32_t id);
  // The task's parameter stack, bottom first, and where its current frame begins.
  std::vector<ValueView> parameter_stack(std::int32_t slot);
  std::int32_t frame_base(std::int32_t slot) const;
  // One element slot of a variable: of a task's locals (else the global of that id), or
  // of the globals for slot -1.
  struct ElementName {
    std::int32_t slot = -1;
    std::int32_t id = 0;
    std::int32_t element = 0;
    friend bool operator==(const ElementName&, const ElementName&) = default;
  };
  // Writes a value into an element, written as kobu-asm writes literals (CP932): an
  // integer (42, -7, 0x2A), a real (1.5, 1e3, inf, nan), "text" in double quotes, or void.
  // The reason when it cannot; nothing when it was written.
  std::optional<std::string> set_element(const ElementName& name, const std::string& literal);
  // A variable or an element by name ($name, $12, $name[3], $grid[x][y]; names from the
  // line map of the task's object), a label of that map, or a literal; nothing for text
  // that is none of these.
  std::optional<ValueView> evaluate(std::int32_t slot, const std::string& expression);
  // Which element an expression names, when it names one.
  std::optional<ElementName> element_named(std::int32_t slot, const std::string& expression);
  // The value in an element; nothing when there is no such element.
  std::optional<ValueView> element_view(const ElementName& name);
  // Stops after an instruction has written any of these elements (data breakpoints).
  void set_watches(const std::vector<ElementName>& elements);

  // The line map of an object, loaded beside it (NAME.o.map) the first time it is asked.
  const tools::assembly::LineMap* line_map(const std::string& object);
  CodePlace place(const std::string& object, std::int32_t offset);

  void before_instruction(vm::ScriptContext& ctx, std::int32_t offset) override;

 private:
  struct ObjectInfo {
    std::optional<tools::assembly::LineMap> map;
    std::set<std::int32_t> breakpoints;  // by offset, from every kind of breakpoint
    std::set<std::int32_t> offset_breakpoints, line_breakpoints, label_breakpoints, disassembly_breakpoints;
    std::optional<std::string> disassembly;
    std::optional<std::vector<Instruction>> instructions;
  };
  ObjectInfo& object(const std::string& name);
  void rebuild_breakpoints(const std::string& name, ObjectInfo& info);
  bool step_done(const vm::ScriptContext& ctx, std::int32_t offset);
  void stop(vm::ScriptContext& ctx, std::int32_t offset, StopReason reason);
  ValueView view(std::int32_t handle) const;
  std::int32_t* element_slot(const ElementName& name);
  bool watched_changed();
  struct Watch {
    ElementName name;
    std::optional<ValueView> last;
  };
  std::vector<Watch> watches_;
  VariableView view_variable(std::int32_t id, std::int32_t store_index, const std::string& object);

  vm::Machine& machine_;
  Listener listener_;
  void update_any_breakpoints();
  std::function<void(bool)> hold_;
  std::map<std::string, ObjectInfo> objects_;
  std::map<std::string, std::vector<int>> line_requests_;  // source -> lines
  std::vector<std::string> label_requests_;
  // The object the last instruction came from, so each instruction finds its breakpoints
  // without a name lookup.
  const std::uint8_t* last_bytes_ = nullptr;
  ObjectInfo* last_object_ = nullptr;
  bool any_breakpoints_ = false;
  bool pause_ = false;
  StopReason pause_reason_ = StopReason::Pause;
  struct Step {
    std::int32_t slot = -1;
    StepKind kind = StepKind::Instruction;
    std::int32_t depth = 0;
    std::int32_t offset = 0;
    std::string source;
    int line = 0;
  };
  std::optional<Step> step_;
  bool stop_on_errors_ = false, stop_on_warnings_ = false;
  std::string stop_text_;
  // The instruction being executed, for a report made in the middle of it.
  const vm::ScriptContext* current_ctx_ = nullptr;
  std::int32_t current_offset_ = 0;
  vm::ScriptContext* stopped_ctx_ = nullptr;
  std::int32_t stopped_offset_ = 0;
};

}  // namespace kobu::services::debug

/*
 * Runs as the machine's instruction hook. before_instruction() weighs changed watches, a pending
 * pause, the current step and breakpoints, in that order, and stop() then calls the front end's
 * listener; the machine goes on when that call returns. Objects are cached in objects_: object()
 * loads a line map or disassembles on first use, and rebuild_breakpoints() merges the kinds of
 * breakpoint into the one set of offsets tested as code runs. Stack traces and variables are read
 * from the machine's live state, with place() turning offsets into lines and view() turning
 * handles into text.
 */
#include "services/debug/debug_core.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "tools/asm/disassembler.h"

#include "base/diagnostics.h"
#include "vm/format_value.h"
#include "vm/machine.h"
#include "vm/script_context.h"

namespace kobu::services::debug {
namespace {

// Works on the text alone, without touching the disk: "a/./b" and "a/c/../b" both give "a/b", so
// one file has one key in line_requests_.
std::string normal_path(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// The lines of kobu-dis text that hold instructions: each ends with its offset as a
// comment ("# 002B"); data lines start with a directive.
tools::assembly::LineMap disassembly_map(const std::string& text) {
  tools::assembly::LineMap map;
  // The text itself is the only source, under an empty name, so each place has source index 0.
  map.sources.push_back({});
  int line = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view l(text.data() + start, end - start);
    start = end + 1;
    ++line;
    const std::size_t code = l.find_first_not_of(' ');
    // The last "# " is taken, since an operand may hold one too.
    const std::size_t hash = l.rfind("# ");
    if (code == std::string_view::npos || l[code] == '#' || l[code] == '.' || hash == std::string_view::npos) continue;
    const std::string_view digits = l.substr(hash + 2);
    std::int64_t offset = 0;
    const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), offset, 16);
    // The digits must run to the end of the line: "# 002B" gives 43, while a comment in words is
    // passed over.
    if (ec != std::errc() || p != digits.data() + digits.size()) continue;
    // Offsets are kept strictly rising, because lookups by offset use a binary search. A line that
    // repeats an offset or goes back is left out.
    if (map.places.empty() || map.places.back().offset < offset) map.places.push_back({offset, 0, line});
  }
  return map;
}

// An alias names another element slot, which may itself hold an alias; scripts read
// through them, and so does the view, up to a depth no real chain reaches.
constexpr int kAliasDepth = 16;

}  // namespace

DebugCore::DebugCore(vm::Machine& machine) : machine_(machine) { machine_.set_instruction_hook(this); }

DebugCore::~DebugCore() {
  // Another hook may have been installed since, and that one must stay.
  if (machine_.instruction_hook() == this) machine_.set_instruction_hook(nullptr);
  // The report listener holds this object's pointer, so it must not outlive it. The flags tell
  // whether one was installed here.
  if (stop_on_errors_ || stop_on_warnings_) machine_.diagnostics().set_script_report_listener({});
}

void DebugCore::set_report_stops(bool errors, bool warnings) {
  stop_on_errors_ = errors;
  stop_on_warnings_ = warnings;
  if (!errors && !warnings) {
    machine_.diagnostics().set_script_report_listener({});
    return;
  }
  machine_.diagnostics().set_script_report_listener(
      [this](const base::ScriptSite& site, bool error, std::string_view name, std::string_view message) {
        // One listener serves both kinds, so a report of the kind not asked for is let through
        // without a stop.
        if (error ? !stop_on_errors_ : !stop_on_warnings_) return;
        // The reporting task is the one whose state the report ends.
        for (std::int32_t s = 0; s < vm::kMaxTasks; ++s) {
          vm::ScriptContext* ctx = machine_.tasks().at(s);
          if (!ctx || &ctx->state != site.state) continue;
          // For the task now executing, the stop is placed at the start of its instruction, as
          // before_instruction() noted it; for another task only the position in the report is
          // known.
          const std::int32_t at = ctx == current_ctx_ ? current_offset_ : site.code_position;
          // The text is there for the listener to read during stop() and is cleared once that
          // returns.
          stop_text_ = std::string(name) + ": " + std::string(message);
          stop(*ctx, at, StopReason::Exception);
          stop_text_.clear();
          return;
        }
      });
}

DebugCore::ObjectInfo& DebugCore::object(const std::string& name) {
  // The entry stays even when nothing could be loaded, so a missing file is not asked for again.
  // Map entries do not move, so the returned reference holds while other objects are added.
  auto [it, fresh] = objects_.try_emplace(name);
  if (fresh) {
    std::vector<std::uint8_t> bytes;
    const vm::ResourceLoader& load = machine_.resource_loader();
    if (load && load("obj\\" + name + ".o.map", bytes) > 0)
      it->second.map = tools::assembly::parse_line_map(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Without the maker's sources the object is shown as its disassembly.
    bytes.clear();
    if (!it->second.map && load && load("obj\\" + name + ".o", bytes) > 0) {
      it->second.disassembly = tools::assembly::disassemble(bytes);
      // From here on a set disassembly implies a set map, which set_disassembly_breakpoints()
      // relies on.
      it->second.map = disassembly_map(*it->second.disassembly);
    }
    // Requests made before this object was first seen take effect here.
    rebuild_breakpoints(name, it->second);
  }
  return it->second;
}

void DebugCore::rebuild_breakpoints(const std::string& /*name*/, ObjectInfo& info) {
  // Only the line and label sets are worked out anew from the requests. The offset and disassembly
  // sets belong to this object and are kept as their setters left them.
  info.line_breakpoints.clear();
  info.label_breakpoints.clear();
  if (info.map) {
    for (const auto& [source, lines] : line_requests_) {
      // A disassembly has no source files to match; its lines have their own setter.
      if (info.disassembly) break;
      const std::optional<std::size_t> index = info.map->source_index(source);
      if (!index) continue;
      for (const int line : lines)
        if (const auto place = info.map->first_at_or_after(*index, line))
          info.line_breakpoints.insert(static_cast<std::int32_t>(place->offset));
    }
    for (const std::string& label : label_requests_)
      for (const auto& l : info.map->labels)
        if (l.name == label) {
          // The label's own offset may hold data; its first instruction is at or after it.
          auto it = std::lower_bound(info.map->places.begin(), info.map->places.end(), l.value,
                                     [](const tools::assembly::LineMap::Place& p, std::int64_t o) { return p.offset < o; });
          // With instructions at 0x10 and 0x1C, a label at 0x14 breaks at 0x1C. A label after the
          // last instruction gives no breakpoint.
          if (it != info.map->places.end()) info.label_breakpoints.insert(static_cast<std::int32_t>(it->offset));
        }
  }
  // The merged set is built afresh, so removing one kind of breakpoint leaves an offset in place
  // while another kind still asks for it.
  info.breakpoints = info.offset_breakpoints;
  info.breakpoints.insert(info.line_breakpoints.begin(), info.line_breakpoints.end());
  info.breakpoints.insert(info.label_breakpoints.begin(), info.label_breakpoints.end());
  info.breakpoints.insert(info.disassembly_breakpoints.begin(), info.disassembly_breakpoints.end());
  update_any_breakpoints();
}

void DebugCore::update_any_breakpoints() {
  // Breakpoints on labels and source lines may land in an object not looked at yet: while
  // any are asked for, each object is looked at as its code runs.
  any_breakpoints_ = !label_requests_.empty() || !line_requests_.empty();
  for (const auto& [n, o] : objects_) any_breakpoints_ = any_breakpoints_ || !o.breakpoints.empty();
}

void DebugCore::set_offset_breakpoints(const std::string& name, const std::set<std::int32_t>& offsets) {
  ObjectInfo& info = object(name);
  // Offsets are taken as given and compared exactly, so one that is not the start of an
  // instruction is never hit.
  info.offset_breakpoints = offsets;
  rebuild_breakpoints(name, info);
}

std::vector<std::optional<int>> DebugCore::set_line_breakpoints(const std::string& source, const std::vector<int>& lines) {
  const std::string path = normal_path(source);
  // An empty list must not stay as an entry, or any_breakpoints_ would remain true with nothing
  // asked for.
  if (lines.empty()) line_requests_.erase(path);
  else line_requests_[path] = lines;
  for (auto& [name, info] : objects_) rebuild_breakpoints(name, info);
  // Needed even after the rebuilds, which do not run at all while objects_ is empty.
  update_any_breakpoints();
  std::vector<std::optional<int>> landed;
  for (const int line : lines) {
    std::optional<int> at;
    // Several objects may hold code of one source. The breakpoint is set in each of them, but the
    // line reported is from the first, in name order, that has code at or after it.
    for (const auto& [name, info] : objects_) {
      if (!info.map) continue;
      if (const auto index = info.map->source_index(path))
        if (const auto place = info.map->first_at_or_after(*index, line)) {
          at = place->line;
          break;
        }
    }
    landed.push_back(at);
  }
  return landed;
}

std::vector<std::optional<int>> DebugCore::set_disassembly_breakpoints(const std::string& name,
                                                                      const std::vector<int>& lines) {
  ObjectInfo& info = object(name);
  // The new lines replace the old ones. For an object with its own line map the set stays empty
  // and each answer is nothing.
  info.disassembly_breakpoints.clear();
  std::vector<std::optional<int>> landed;
  for (const int line : lines) {
    std::optional<int> at;
    if (info.disassembly)
      if (const auto place = info.map->first_at_or_after(0, line)) {
        info.disassembly_breakpoints.insert(static_cast<std::int32_t>(place->offset));
        at = place->line;
      }
    landed.push_back(at);
  }
  rebuild_breakpoints(name, info);
  return landed;
}

const std::string* DebugCore::disassembly(const std::string& name) {
  const ObjectInfo& info = object(name);
  return info.disassembly ? &*info.disassembly : nullptr;
}

const std::vector<DebugCore::Instruction>& DebugCore::instructions(const std::string& name) {
  ObjectInfo& info = object(name);
  if (!info.instructions) {
    info.instructions.emplace();
    std::vector<std::uint8_t> bytes;
    const vm::ResourceLoader& load = machine_.resource_loader();
    // An object with its own line map is disassembled just for this list. The text is not stored
    // in info.disassembly, since place() would then mark its source lines as disassembly lines.
    const std::string text = info.disassembly ? *info.disassembly
                             : load && load("obj\\" + name + ".o", bytes) > 0 ? tools::assembly::disassemble(bytes)
                                                                                 : std::string();
    const tools::assembly::LineMap lines = disassembly_map(text);
    std::size_t start = 0;
    int line = 0;
    std::size_t next = 0;
    while (start < text.size() && next < lines.places.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      ++line;
      // Places are in line order, so a single walk through the text pairs each with its line.
      if (line == lines.places[next].line) {
        std::string_view l(text.data() + start, end - start);
        // disassembly_map() kept only lines with a "# ", so the search cannot fail here.
        l = l.substr(0, l.rfind("# "));
        while (!l.empty() && l.back() == ' ') l.remove_suffix(1);
        while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
        info.instructions->push_back({static_cast<std::int32_t>(lines.places[next].offset), std::string(l)});
        ++next;
      }
      start = end + 1;
    }
  }
  return *info.instructions;
}

std::vector<std::string> DebugCore::objects() const {
  std::vector<std::string> names;
  // The names come sorted, and include objects that were asked about but could not be read.
  for (const auto& [name, info] : objects_) names.push_back(name);
  return names;
}

void DebugCore::set_label_breakpoints(const std::vector<std::string>& labels) {
  label_requests_ = labels;
  for (auto& [name, info] : objects_) rebuild_breakpoints(name, info);
  // As for source lines, the flag must be set even when no object is known yet.
  update_any_breakpoints();
}

// Only drops the step; the task runs on when the listener's call returns.
void DebugCore::resume() { step_.reset(); }

void DebugCore::step(std::int32_t slot, StepKind kind) {
  const vm::ScriptContext* ctx = machine_.tasks().at(slot);
  if (!ctx) {
    step_.reset();
    return;
  }
  // A stopped task is measured from the instruction it was stopped at, which its code position
  // need not equal.
  const std::int32_t offset = ctx == stopped_ctx_ ? stopped_offset_ : ctx->code.position;
  const CodePlace here = place(ctx->script_name.value_or(""), offset);
  // The depth and the line at the start are what step_done() compares with later.
  step_ = Step{slot, kind, ctx->return_depth, offset, here.source, here.line};
}

std::int32_t DebugCore::stopped_slot() const { return stopped_ctx_ ? stopped_ctx_->slot : -1; }

bool DebugCore::step_done(const vm::ScriptContext& ctx, std::int32_t offset) {
  const Step& s = *step_;
  // Other tasks run on during the step without ending it.
  if (ctx.slot != s.slot) return false;
  const auto line_moved = [&] {
    const CodePlace here = place(ctx.script_name.value_or(""), offset);
    // Code without a line map is stepped by instruction.
    if (here.line == 0 || s.line == 0) return true;
    // Jumping back within the same line does not count as moving, so a loop on one line is passed
    // in one step.
    return here.line != s.line || here.source != s.source;
  };
  switch (s.kind) {
    case StepKind::Instruction: return true;
    case StepKind::Line: return line_moved();
    // Stepping over a call at depth 1: the callee runs at depth 2 and is passed, the rest of the
    // line at depth 1 has not moved, and the next line ends the step. A return to depth 0 may end
    // it as well.
    case StepKind::Over: return ctx.return_depth <= s.depth && line_moved();
    case StepKind::OverInstruction: return ctx.return_depth <= s.depth;
    // Strictly less, so calls made on the way out are run through.
    case StepKind::Out: return ctx.return_depth < s.depth;
  }
  return true;
}

void DebugCore::before_instruction(vm::ScriptContext& ctx, std::int32_t offset) {
  // A watched element written by the instruction just done stops before the next one.
  const bool written = !watches_.empty() && watched_changed();
  const vm::ScriptContext* writer = nullptr;
  // The writer may have ended since; only a task still in the table is named.
  if (written)
    for (std::int32_t s = 0; s < vm::kMaxTasks && !writer; ++s)
      if (machine_.tasks().at(s) == current_ctx_) writer = current_ctx_;
  // The two fields still describe the previous instruction here, the one that did the writing, so
  // they must be read before they are overwritten below.
  const std::int32_t writer_offset = current_offset_;
  current_ctx_ = &ctx;
  current_offset_ = offset;
  // Called before the checks below, so a pause or breakpoint requested in it already counts for
  // this instruction.
  if (listener_.idle) listener_.idle();
  std::optional<StopReason> reason;
  if (written) {
    reason = StopReason::DataBreakpoint;
    stop_text_ = "written by the instruction at " + (writer ? writer->script_name.value_or("") : std::string()) + ":" +
                 std::to_string(writer_offset);
  } else if (pause_) {
    // A pause is used up by one stop. When a watch stops first, the pause stays pending for the
    // next instruction.
    pause_ = false;
    reason = pause_reason_;
  } else if (step_ && step_done(ctx, offset)) {
    reason = StopReason::Step;
  } else if (any_breakpoints_) {
    // The first instruction of an object loads its map here, which is how label and line requests
    // reach code not seen before. An unfinished step also comes this far, so breakpoints inside a
    // stepped-over call still stop.
    ObjectInfo& info = object(ctx.script_name.value_or(""));
    if (info.breakpoints.contains(offset)) reason = StopReason::Breakpoint;
  }
  if (reason) stop(ctx, offset, *reason);
  stop_text_.clear();
}

void DebugCore::stop(vm::ScriptContext& ctx, std::int32_t offset, StopReason reason) {
  // Must come before the listener, which may call step() to set the next one. It also drops a step
  // that a breakpoint or report cut short.
  step_.reset();
  // With nobody to choose how to go on, the task is not held.
  if (!listener_.stopped) return;
  // The game stands still while a person looks.
  if (hold_) hold_(true);
  else machine_.diagnostics().hold_clock();
  stopped_ctx_ = &ctx;
  stopped_offset_ = offset;
  // The whole stop happens inside this call, and stopped_ctx_ is set only around it, so stopped()
  // is true just while the front end is being asked.
  listener_.stopped(reason, ctx.slot);
  stopped_ctx_ = nullptr;
  if (hold_) hold_(false);
  else machine_.diagnostics().release_clock();
}

std::vector<std::pair<std::int32_t, std::string>> DebugCore::tasks() const {
  std::vector<std::pair<std::int32_t, std::string>> list;
  for (std::int32_t s = 0; s < vm::kMaxTasks; ++s)
    if (const vm::ScriptContext* ctx = machine_.tasks().at(s)) list.emplace_back(s, ctx->script_name.value_or(""));
  return list;
}

const tools::assembly::LineMap* DebugCore::line_map(const std::string& name) {
  const ObjectInfo& info = object(name);
  // An object without its own map gives the one made from its disassembly, so null means that
  // neither could be had.
  return info.map ? &*info.map : nullptr;
}

CodePlace DebugCore::place(const std::string& name, std::int32_t offset) {
  // Without a matching place the line stays 0, which stepping takes as "go by instruction".
  CodePlace p{name, offset, {}, 0, false};
  const ObjectInfo& info = object(name);
  if (info.map)
    if (const auto* at = info.map->place_of(offset)) {
      p.source = info.map->sources[at->source];
      p.line = at->line;
      p.disassembly = info.disassembly.has_value();
    }
  return p;
}

std::vector<CodePlace> DebugCore::stack_trace(std::int32_t slot) {
  std::vector<CodePlace> frames;
  const vm::ScriptContext* ctx = machine_.tasks().at(slot);
  if (!ctx) return frames;
  const std::string name = ctx->script_name.value_or("");
  // The stopped task's innermost frame is the instruction it has not yet run, or the one that made
  // the report.
  frames.push_back(place(name, ctx == stopped_ctx_ ? stopped_offset_ : ctx->code.position));
  // The newest return is at depth - 1: with a depth of 2, returns[1] and then returns[0] are
  // listed. Each is looked up in the task's own object.
  for (std::int32_t d = ctx->return_depth - 1; d >= 0; --d) {
    const std::int32_t back = ctx->returns[static_cast<std::size_t>(d)];
    // The caller's line is the call's own, the instruction just before where it goes on.
    CodePlace caller = place(name, back > 0 ? back - 1 : back);
    // The line is the call's, but the offset shown is where the caller goes on: a return to 0x30
    // is looked up at 0x2F and listed as 0x30.
    caller.offset = back;
    frames.push_back(std::move(caller));
  }
  return frames;
}

ValueView DebugCore::view(std::int32_t handle) const {
  vm::ValuePool& pool = machine_.pool();
  for (int depth = 0; depth < kAliasDepth; ++depth) {
    const vm::Value* v = pool.find(handle);
    if (!v) return {vm::ValueType::NeverUsed, true, "(empty)"};
    if (v->type == vm::ValueType::Alias) {
      // The alias leads to an element slot, and the handle found there is followed in the next
      // round.
      const vm::ValueHandle* target = machine_.variables().resolve(pool.alias_target(handle));
      if (!target) return {vm::ValueType::Alias, false, "(alias of nothing)"};
      handle = *target;
      continue;
    }
    // These two types are shown by their type name alone, without their contents.
    if (v->type == vm::ValueType::ConstString || v->type == vm::ValueType::Ref2) return {v->type, false, vm::type_name(v->type)};
    return {v->type, false, vm::format_value(pool, handle)};
  }
  // Reached after 16 aliases in a row, so a ring of aliases ends here instead of looping forever.
  return {vm::ValueType::Alias, false, "(alias chain)"};
}

VariableView DebugCore::view_variable(std::int32_t id, std::int32_t store_index, const std::string& name) {
  VariableView out;
  out.id = id;
  if (const tools::assembly::LineMap* map = line_map(name))
    for (const auto& v : map->variables)
      if (v.value == id) out.name = v.name;
  // When the store has no such variable, the id and name are still given, with no elements.
  if (vm::Variable* var = machine_.variables().find(store_index)) {
    out.dim1 = var->dim1;
    out.dim2 = var->dim2;
    for (const vm::ValueHandle h : var->slots) out.elements.push_back(view(h));
  }
  return out;
}

std::vector<VariableView> DebugCore::variables(std::int32_t slot) {
  std::vector<VariableView> list;
  // Globals have no object of their own, so their names come from the object of the stopped task,
  // if there is one.
  const vm::ScriptContext* ctx = slot >= 0 ? machine_.tasks().at(slot) : stopped_ctx_;
  if (slot >= 0 && !ctx) return list;
  const vm::VariableTable& table = slot >= 0 ? ctx->locals : machine_.globals();
  const std::string name = ctx ? ctx->script_name.value_or("") : std::string();
  // A negative index marks an id the table does not hold, and those are left out.
  for (std::int32_t id = 0; id < vm::kMaxVariables; ++id)
    if (const std::int32_t index = table.lookup(id); index >= 0) list.push_back(view_variable(id, index, name));
  return list;
}

std::optional<VariableView> DebugCore::variable(std::int32_t slot, std::int32_t id) {
  const vm::ScriptContext* ctx = slot >= 0 ? machine_.tasks().at(slot) : stopped_ctx_;
  if (slot >= 0 && !ctx) return std::nullopt;
  const std::string name = ctx ? ctx->script_name.value_or("") : std::string();
  std::int32_t index = slot >= 0 ? ctx->locals.lookup(id) : -1;
  // A local hides the global of the same id; the global is looked up only when the task has no
  // such local, or for slot -1.
  if (index < 0) index = machine_.globals().lookup(id);
  if (index < 0) return std::nullopt;
  return view_variable(id, index, name);
}

std::vector<ValueView> DebugCore::parameter_stack(std::int32_t slot) {
  std::vector<ValueView> list;
  // Only the entries below top are in use, and index 0 is the bottom.
  if (const vm::ScriptContext* ctx = machine_.tasks().at(slot))
    for (std::int32_t i = 0; i < ctx->top; ++i) list.push_back(view(ctx->stack[static_cast<std::size_t>(i)]));
  return list;
}

std::int32_t DebugCore::frame_base(std::int32_t slot) const {
  const vm::ScriptContext* ctx = machine_.tasks().at(slot);
  // An empty slot gives 0, the same as a frame that starts at the bottom.
  return ctx ? ctx->frame_base() : 0;
}

}  // namespace kobu::services::debug

#pragma once
// The routines through which every command reads its arguments and produces its result:
// allocation and release of values, pushing, and the pops of the parameter stack. A pop
// transfers ownership of the value to the caller, who releases it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "vm/slot_ref.h"
#include "vm/value_pool.h"

namespace kobu::vm {

class Machine;
class ScriptContext;

// The first free pool entry. When none is free: the box "変数使用数が最大値を超えました"
// ("システムの警告", no owner, OK), once per failed allocation, and kNoValue.
ValueHandle alloc_value(Machine& machine);
// Releases a value (and a String's bytes); kNoValue and stale handles are ignored.
void value_release(Machine& machine, ValueHandle value);

// Stores the handle (possibly kNoValue) on top of the task's stack. A full stack (2048
// entries) refuses it: the value is released and the task ends with a report.
void push_value(ScriptContext& ctx, ValueHandle value);
// A new value with this type and payload pushed; an empty entry when the pool is exhausted.
void push_new(ScriptContext& ctx, Value value);
inline void push_integer(ScriptContext& ctx, std::int32_t v) { push_new(ctx, Value::of_integer(v)); }
// A new String value holding `text` and a NUL (length = text bytes + 1), or kNoValue when
// the pool is exhausted or the bytes cannot be allocated.
ValueHandle make_string(Machine& machine, std::string_view text);

// Takes the topmost entry off the stack (the entry is cleared and the caller owns its
// value); nullopt when the stack is at its bottom. The entry itself may be kNoValue (a
// result for which the pool had no entry).
std::optional<ValueHandle> pop_raw(ScriptContext& ctx);

// The pop-value routine: a variable reference is replaced by a copy of the variable's
// element (its indexes are popped too), following an alias when `follow` is set. Nothing
// after a report for an empty stack, an unknown or uninitialised variable or an index out
// of range. An empty entry left by an exhausted pool gives nothing without a second
// report: the box has already been shown.
ValueHandle ngetvar(ScriptContext& ctx, bool follow);
// Pops an integer (atoi for strings, toward zero for reals); 0 after a report.
std::int32_t ngetint(ScriptContext& ctx);
// Pops a real (atof for strings); 0.0 after a report.
float ngetreal(ScriptContext& ctx);
// N integer arguments in script order: the bytecode pushed them in that order, so the
// last one comes off the stack first.
template <std::size_t N>
std::array<std::int32_t, N> pop_ints(ScriptContext& ctx) {
  std::array<std::int32_t, N> values{};
  for (std::size_t i = N; i-- > 0;) values[i] = ngetint(ctx);
  return values;
}
// Pops a variable reference and returns the whole variable (store index), found or
// created; -1 after a report.
std::int32_t ngetbody(ScriptContext& ctx);
// Pops a variable reference and its indexes: the element slot, or nothing (no report) when
// an index is out of range. pop_slot_follow follows an alias in the slot.
SlotRef pop_slot(ScriptContext& ctx);
SlotRef pop_slot_follow(ScriptContext& ctx);

// A new value with the same type and payload; a String gets its own copy of the bytes
// (same length), an Alias the same target. kNoValue when the pool is exhausted.
ValueHandle copy_value(Machine& machine, ValueHandle value);
// Makes entry `to` (in use) a copy of entry `from`; false when a String's bytes cannot be
// had (`to` is left for the caller to release).
bool copy_into(ValuePool& pool, ValueHandle to, ValueHandle from);

// The slot a name stands for, or nullptr (see VariableStore::resolve).
ValueHandle* slot_at(Machine& machine, const SlotRef& ref);
// The slot an Alias in `ref`'s slot points to, or `ref` itself when it holds no alias.
// An alias whose target is gone gives an invalid SlotRef.
SlotRef follow_alias(Machine& machine, const SlotRef& ref);

}  // namespace kobu::vm

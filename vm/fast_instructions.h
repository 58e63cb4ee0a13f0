#pragma once
// The interpreter's short ways through its commonest instructions: pushes, and operators,
// assignments, jumps and returns on integers held in the stack or in scalar variables.
//
// Each one takes and gives back exactly the pool entries the general routines would, in
// the same order (a pushed reference's entry receives the copy of the variable, a result
// takes the first free entry before the operands are released, right operand last), so
// the free chain, the entries counted as used and the moment of an exhausted pool's box
// stay what they are. What they leave out is only what no one sees: the lookups done
// twice, the optional and handle juggling of the general pops, the type dispatch. Each
// checks first that its case is the plain one and answers false, having changed
// nothing, for everything else (other types, arrays, aliases, missing variables, errors
// to report, a full stack), which the general routines then do as before.
#include <cstdint>

#include "vm/limits.h"
#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"

namespace kobu::vm::fast {

// The slot of scalar variable `id` as both ngetvar and pop_slot find it (local, else
// global); nullptr for an unknown id or an array.
inline ValueHandle* scalar_slot(ScriptContext& ctx, Machine& m, std::int32_t id) {
  std::int32_t k = ctx.locals.lookup(id);
  if (k < 0) k = m.globals().lookup(id);
  Variable* v = m.variables().find(k);
  if (!v || v->dim1 != 0 || v->slots.empty()) return nullptr;
  return v->slots.data();
}

// What popping the stack entry `h` with ngetvar (follow set) gives when that is an
// integer: an Integer entry, or a reference to a scalar holding one. `ref` is set to the
// entry when it is a reference: ngetvar copies the variable's value into it.
inline bool peek_integer(ScriptContext& ctx, Machine& m, ValueHandle h, std::int32_t& out, bool& ref) {
  ValuePool& pool = m.pool();
  const Value* v = pool.find(h);
  if (!v) return false;
  if (v->type == ValueType::Integer) {
    out = v->integer();
    ref = false;
    return true;
  }
  if (v->type != ValueType::VarRef) return false;
  const ValueHandle* slot = scalar_slot(ctx, m, v->integer());
  if (!slot) return false;
  const Value* held = pool.find(*slot);
  if (!held || held->type != ValueType::Integer) return false;
  out = held->integer();
  ref = true;
  return true;
}

// The pool entry of a new value: alloc_value's entry, with its box when none is free.
inline ValueHandle new_entry(Machine& m, Value v) {
  ValuePool& pool = m.pool();
  ValueHandle h = pool.allocate();
  if (h == kNoValue) h = alloc_value(m);  // the pool is still exhausted: shows the box
  if (h != kNoValue) pool[h] = v;
  return h;
}

inline bool push(ScriptContext& ctx, Machine& m, Value v) {
  if (ctx.top >= kStackSize) return false;
  ctx.stack[static_cast<std::size_t>(ctx.top++)] = new_entry(m, v);
  return true;
}

// Integer results of the binary operators whose integer case cannot fail; false for the
// other operators and for a remainder by 0 (reported by the general routine).
inline bool integer_result(std::int32_t number, std::int32_t a, std::int32_t b, std::int32_t& v) {
  const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  switch (number) {
    case 0x00: v = a == b; return true;
    case 0x01: v = a != b; return true;
    case 0x03: v = a >= b; return true;
    case 0x04: v = a <= b; return true;
    case 0x05: v = static_cast<std::int32_t>(ua << (ub & 31)); return true;
    case 0x06: v = a >> (ub & 31); return true;
    case 0x07: v = a != 0 && b != 0; return true;
    case 0x08: v = a != 0 || b != 0; return true;
    case 0x09: v = static_cast<std::int32_t>(ua + ub); return true;
    case 0x0A: v = static_cast<std::int32_t>(ua - ub); return true;
    case 0x0B: v = static_cast<std::int32_t>(ua * ub); return true;
    case 0x0D:
      if (b == 0) return false;
      v = b == -1 ? 0 : a % b;
      return true;
    case 0x0E: v = a > b; return true;
    case 0x0F: v = a < b; return true;
    case 0x10: v = static_cast<std::int32_t>(ua & ub); return true;
    case 0x11: v = static_cast<std::int32_t>(ua | ub); return true;
    case 0x12: v = static_cast<std::int32_t>(ua ^ ub); return true;
    default: return false;
  }
}

// A binary operator on two integers: R and L popped (references receive their copies),
// the result's entry taken, L released, then R, the result pushed.
inline bool binary_operator(ScriptContext& ctx, Machine& m, std::int32_t number) {
  if (ctx.top < 2) return false;
  const ValueHandle hr = ctx.stack[static_cast<std::size_t>(ctx.top - 1)];
  const ValueHandle hl = ctx.stack[static_cast<std::size_t>(ctx.top - 2)];
  std::int32_t a, b, v;
  bool ref_l, ref_r;
  if (!peek_integer(ctx, m, hr, b, ref_r) || !peek_integer(ctx, m, hl, a, ref_l) || !integer_result(number, a, b, v))
    return false;
  ValuePool& pool = m.pool();
  if (ref_r) pool[hr] = Value::of_integer(b);
  if (ref_l) pool[hl] = Value::of_integer(a);
  ctx.top -= 2;
  ctx.stack[static_cast<std::size_t>(ctx.top + 1)] = kNoValue;
  const ValueHandle result = new_entry(m, Value::of_integer(v));
  pool.release(hl);
  pool.release(hr);
  ctx.stack[static_cast<std::size_t>(ctx.top++)] = result;
  return true;
}

// The scalar slot named by the reference entry `h`, as pop_slot_follow finds it, when the
// slot holds no alias; nullptr otherwise.
inline ValueHandle* target_slot(ScriptContext& ctx, Machine& m, ValueHandle h) {
  const Value* v = m.pool().find(h);
  if (!v || v->type != ValueType::VarRef) return nullptr;
  ValueHandle* slot = scalar_slot(ctx, m, v->integer());
  if (!slot) return nullptr;
  const Value* held = m.pool().find(*slot);
  return held && held->type == ValueType::Alias ? nullptr : slot;
}

// x = v: the value popped (a reference's entry receiving the copy), the target's
// reference released, the old value released, the value stored.
inline bool assignment(ScriptContext& ctx, Machine& m) {
  if (ctx.top < 2) return false;
  ValuePool& pool = m.pool();
  const ValueHandle hv = ctx.stack[static_cast<std::size_t>(ctx.top - 1)];
  const ValueHandle ht = ctx.stack[static_cast<std::size_t>(ctx.top - 2)];
  const Value* value = pool.find(hv);
  if (!value) return false;
  const Value* copied = nullptr;
  if (value->type == ValueType::VarRef) {
    const ValueHandle* from = scalar_slot(ctx, m, value->integer());
    copied = from ? pool.find(*from) : nullptr;
    // Strings are copied with their bytes, aliases followed: the general routine's work.
    if (!copied || copied->type == ValueType::String || copied->type == ValueType::Alias) return false;
  }
  ValueHandle* slot = target_slot(ctx, m, ht);
  if (!slot) return false;
  if (copied) pool[hv] = *copied;
  ctx.top -= 2;
  ctx.stack[static_cast<std::size_t>(ctx.top)] = kNoValue;
  ctx.stack[static_cast<std::size_t>(ctx.top + 1)] = kNoValue;
  pool.release(ht);
  pool.release(*slot);
  *slot = hv;
  return true;
}

// The new value of an integer slot: the result's entry taken; when the pool has none its
// box has been shown and the old value stays.
inline void replace_integer(ValuePool& pool, Machine& m, ValueHandle* slot, std::int32_t v) {
  const ValueHandle result = new_entry(m, Value::of_integer(v));
  if (result == kNoValue) return;
  pool.release(*slot);
  *slot = result;
}

// x += v and x -= v on integers: v popped, the reference released, the result's entry
// taken, the old value released, v released.
inline bool compound_assignment(ScriptContext& ctx, Machine& m, bool add) {
  if (ctx.top < 2) return false;
  ValuePool& pool = m.pool();
  const ValueHandle hv = ctx.stack[static_cast<std::size_t>(ctx.top - 1)];
  const ValueHandle ht = ctx.stack[static_cast<std::size_t>(ctx.top - 2)];
  std::int32_t b;
  bool ref;
  if (!peek_integer(ctx, m, hv, b, ref)) return false;
  ValueHandle* slot = target_slot(ctx, m, ht);
  if (!slot) return false;
  const Value* old = pool.find(*slot);
  if (!old || old->type != ValueType::Integer) return false;
  const auto a = static_cast<std::uint32_t>(old->integer());
  if (ref) pool[hv] = Value::of_integer(b);
  ctx.top -= 2;
  ctx.stack[static_cast<std::size_t>(ctx.top)] = kNoValue;
  ctx.stack[static_cast<std::size_t>(ctx.top + 1)] = kNoValue;
  pool.release(ht);
  const auto ub = static_cast<std::uint32_t>(b);
  replace_integer(pool, m, slot, static_cast<std::int32_t>(add ? a + ub : a - ub));
  pool.release(hv);
  return true;
}

// x++ and x-- on an integer: the reference released, the result's entry taken, the old
// value released.
inline bool step(ScriptContext& ctx, Machine& m, bool up) {
  if (ctx.top < 1) return false;
  ValuePool& pool = m.pool();
  const ValueHandle ht = ctx.stack[static_cast<std::size_t>(ctx.top - 1)];
  ValueHandle* slot = target_slot(ctx, m, ht);
  if (!slot) return false;
  const Value* old = pool.find(*slot);
  if (!old || old->type != ValueType::Integer) return false;
  const auto a = static_cast<std::uint32_t>(old->integer());
  ctx.stack[static_cast<std::size_t>(--ctx.top)] = kNoValue;
  pool.release(ht);
  replace_integer(pool, m, slot, static_cast<std::int32_t>(up ? a + 1 : a - 1));
  return true;
}

// Core statements 2 and 3 on an Integer condition and a Label at or after 0: the
// condition and the label popped and released in that order; true with `to` set to the
// label when the jump is taken, `to` left alone otherwise.
inline bool conditional_jump(ScriptContext& ctx, Machine& m, bool if_false, std::int32_t& to) {
  if (ctx.top < 2) return false;
  ValuePool& pool = m.pool();
  const ValueHandle hc = ctx.stack[static_cast<std::size_t>(ctx.top - 1)];
  const ValueHandle hl = ctx.stack[static_cast<std::size_t>(ctx.top - 2)];
  const Value* c = pool.find(hc);
  const Value* l = pool.find(hl);
  if (!c || !l || c->type != ValueType::Integer || l->type != ValueType::Label || l->integer() < 0) return false;
  if ((c->integer() == 0) == if_false) to = l->integer();
  ctx.top -= 2;
  ctx.stack[static_cast<std::size_t>(ctx.top)] = kNoValue;
  ctx.stack[static_cast<std::size_t>(ctx.top + 1)] = kNoValue;
  pool.release(hc);
  pool.release(hl);
  return true;
}

// Core statement 17 with a return address to go back to.
inline bool return_from_subroutine(ScriptContext& ctx, std::int32_t& to) {
  if (ctx.return_depth < 1) return false;
  if (ctx.frame_count > 1) --ctx.frame_count;
  to = ctx.returns[static_cast<std::size_t>(--ctx.return_depth)];
  return true;
}

}  // namespace kobu::vm::fast

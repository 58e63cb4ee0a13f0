/*
 * Moves values between a task's parameter stack, the machine's value pool and its variables. The
 * stack holds handles, not values: a push hands ownership to the stack and pop_raw hands it back,
 * so a pop that returns a plain number releases what it took. ngetint and ngetreal read through
 * ngetvar, which turns a variable reference into a private copy, while ngetbody and pop_slot name
 * the variable or its element instead. An array's indexes lie beneath its reference, so the
 * reference comes off first.
 */
#include "vm/pop_routines.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/dialogs.h"
#include "platform/text/text_encoding.h"
#include "vm/machine.h"
#include "vm/numbers.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"

namespace kobu::vm {
namespace {

// The ids in the messages are printed in lower-case hexadecimal.
unsigned hex_id(std::int32_t id) { return static_cast<unsigned>(id); }

}  // namespace

ValueHandle alloc_value(Machine& machine) {
  const ValueHandle h = machine.pool().allocate();
  if (h == kNoValue)
    machine.dialogs().message_box(platform::kNoWindow, platform::sjis("変数使用数が最大値を超えました"),
                                  platform::sjis("システムの警告"), platform::MB_OK);
  return h;
}

void value_release(Machine& machine, ValueHandle value) { machine.pool().release(value); }

void push_value(ScriptContext& ctx, ValueHandle value) {
  if (ctx.top >= kStackSize) {
    // The stack was to own the value, so a refused one is released here; otherwise its pool entry
    // would stay in use with no owner.
    value_release(ctx.machine(), value);
    script_error(ctx, "push_value", sjis_printf("パラメータスタックがあふれました(最大%d個)", kStackSize));
    return;
  }
  ctx.stack[static_cast<std::size_t>(ctx.top++)] = value;
}

void push_new(ScriptContext& ctx, Value value) {
  Machine& m = ctx.machine();
  const ValueHandle h = alloc_value(m);
  // With the pool exhausted the empty handle is still pushed, so the stack keeps the depth that
  // later pops count on.
  if (h != kNoValue) m.pool()[h] = value;
  push_value(ctx, h);
}

ValueHandle make_string(Machine& machine, std::string_view text) {
  // The stored length is a 32-bit integer that counts the NUL ("abc" has length 4), so a text of
  // INT32_MAX bytes or more would not fit it.
  if (text.size() >= static_cast<std::size_t>(INT32_MAX)) return kNoValue;
  const ValueHandle h = alloc_value(machine);
  if (h == kNoValue) return kNoValue;
  char* data = new (std::nothrow) char[text.size() + 1];
  if (!data) {
    machine.pool().release(h);
    return kNoValue;
  }
  if (!text.empty()) std::memcpy(data, text.data(), text.size());
  data[text.size()] = '\0';
  ValuePool& pool = machine.pool();
  pool[h] = {ValueType::String, 0};
  pool.string(h).data.reset(data);
  pool.string(h).length = static_cast<std::int32_t>(text.size() + 1);
  return h;
}

std::optional<ValueHandle> pop_raw(ScriptContext& ctx) {
  if (ctx.top <= 0) return std::nullopt;
  ValueHandle& entry = ctx.stack[static_cast<std::size_t>(--ctx.top)];
  const ValueHandle h = entry;
  entry = kNoValue;
  return h;
}

ValueHandle ngetvar(ScriptContext& ctx, bool follow) {
  Machine& m = ctx.machine();
  ValuePool& pool = m.pool();
  const std::optional<ValueHandle> raw = pop_raw(ctx);
  if (!raw) {
    script_error(ctx, "ngetvar", platform::sjis("パラメータがたりません"));
    return kNoValue;
  }
  const Value* v = pool.find(*raw);
  if (!v) return kNoValue;
  if (v->type != ValueType::VarRef) return *raw;

  // The reference's entry is released and the copy takes the first free entry: that same
  // entry again. Where nothing else happens in between (a scalar: no index is popped) the
  // copy is simply made in it; an array releases it first, as its index pops may use it.
  const ValueHandle ref_entry = *raw;
  const std::int32_t id = v->integer();
  const std::int32_t local = ctx.locals.lookup(id);
  const std::int32_t global = local >= 0 ? -1 : m.globals().lookup(id);
  const Variable* scalar = local < 0 && global < 0 ? nullptr : m.variables().find(local >= 0 ? local : global);
  // A scalar that has its element slot needs no index, so the copy can overwrite the reference's
  // own entry. Arrays and unknown names take the other path.
  const bool in_place = scalar && scalar->dim1 == 0 && !scalar->slots.empty();
  const auto fail = [&](const std::string& text) {
    // On the other path the reference's entry is released before anything can fail, so it must not
    // be released again here.
    if (in_place) pool.release(ref_entry);
    script_error(ctx, "ngetvar", text);
    return kNoValue;
  };
  const ValueHandle* slot = nullptr;
  if (in_place) {
    slot = scalar->slots.data();
  } else {
    pool.release(ref_entry);
    if (local < 0 && global < 0) return fail(sjis_printf("未使用変数(#%x[hex])を使用しました", hex_id(id)));
    const SlotRef ref = findreg(local >= 0 ? ctx.locals : m.globals(), ctx, id);
    if (!ref.valid()) return kNoValue;  // findreg has reported the index
    slot = slot_at(m, ref);
  }
  if (!slot || !pool.in_use(*slot)) return fail(sjis_printf("未初期化変数(#%x[hex])を使用しました", hex_id(id)));
  // One step is followed, not a chain: a target that is itself an alias is copied as an Alias.
  // Without `follow`, the alias in the variable's own slot is what gets copied.
  if (follow && pool[*slot].type == ValueType::Alias) {
    const ValueHandle* target = slot_at(m, pool.alias_target(*slot));
    // The variable the alias was bound to may have been freed or re-dimensioned since.
    if (!target) return fail(sjis_printf("参照先の変数がなくなっています(#%x[hex])", hex_id(id)));
    if (!pool.in_use(*target)) return fail(sjis_printf("未初期化変数(#%x[hex])を使用しました", hex_id(id)));
    slot = target;
  }
  if (!in_place) return copy_value(m, *slot);
  if (!copy_into(pool, ref_entry, *slot)) {
    pool.release(ref_entry);
    return kNoValue;
  }
  return ref_entry;
}

std::int32_t ngetint(ScriptContext& ctx) {
  Machine& m = ctx.machine();
  const ValueHandle h = ngetvar(ctx, true);
  const Value* found = m.pool().find(h);
  if (!found) return 0;
  const Value v = *found;
  std::int32_t result = 0;
  // The value belongs to this routine whatever its type, so the reporting cases also leave by
  // break and reach the release below.
  switch (v.type) {
    case ValueType::Void:
      script_error(ctx, "ngetint", platform::sjis("パラメータがありません"));
      break;
    case ValueType::Integer:
      result = v.integer();
      break;
    case ValueType::Real:
      result = real_to_integer(v.real());
      break;
    case ValueType::String:
      result = parse_integer(m.pool().string(h).text());
      break;
    default:
      script_error(ctx, "ngetint", sjis_printf("数値化できないパラメータです(%s)", type_name(v.type).c_str()));
      break;
  }
  value_release(m, h);
  return result;
}

float ngetreal(ScriptContext& ctx) {
  Machine& m = ctx.machine();
  const ValueHandle h = ngetvar(ctx, true);
  const Value* found = m.pool().find(h);
  if (!found) return 0.0f;
  const Value v = *found;
  float result = 0.0f;
  switch (v.type) {
    case ValueType::Void:
      script_error(ctx, "ngetreal", platform::sjis("パラメータがありません"));
      break;
    case ValueType::Integer:
      // A float has 24 significant bits, so large integers are rounded: 16777217 becomes 16777216.
      result = static_cast<float>(v.integer());
      break;
    case ValueType::Real:
      result = v.real();
      break;
    case ValueType::String:
      result = parse_real(m.pool().string(h).text());
      break;
    default:
      script_error(ctx, "ngetreal", sjis_printf("数値化できないパラメータです(%s)", type_name(v.type).c_str()));
      break;
  }
  value_release(m, h);
  return result;
}

std::int32_t ngetbody(ScriptContext& ctx) {
  Machine& m = ctx.machine();
  const std::optional<ValueHandle> raw = pop_raw(ctx);
  if (!raw) {
    script_error(ctx, "ngetbody", platform::sjis("変数がありません"));
    return -1;
  }
  const Value* v = m.pool().find(*raw);
  if (!v) return -1;  // an empty entry: the pool box has been shown
  if (v->type != ValueType::VarRef) {
    value_release(m, *raw);
    script_error(ctx, "ngetbody", platform::sjis("変数名ではありません"));
    return -1;
  }
  const std::int32_t id = v->integer();
  value_release(m, *raw);
  // Indexes are not popped here: for an array they are still on the stack, where pop_slot takes
  // them.
  return get_variable(ctx, id);
}

SlotRef pop_slot(ScriptContext& ctx) {
  Machine& m = ctx.machine();
  const std::int32_t k = ngetbody(ctx);
  const Variable* v = m.variables().find(k);
  if (!v) return {};
  // dim1 tells the shape: 0 is a scalar with its value in slot 0, a positive number is the length
  // of a one-dimensional array, and a negative one is the width of a two-dimensional array with
  // dim2 rows.
  if (v->dim1 == 0) return m.variables().slot_ref(k, 0);
  const std::int32_t i = ngetint(ctx);
  // Popping an index runs ngetvar and may report, so the variable is looked up again by its store
  // index instead of keeping a pointer across the call.
  v = m.variables().find(k);
  if (!v) return {};
  if (v->dim1 > 0) return i >= 0 && i < v->dim1 ? m.variables().slot_ref(k, i) : SlotRef{};
  // Widening before the negation keeps the most negative 32-bit value from overflowing.
  const std::int64_t w = -static_cast<std::int64_t>(v->dim1);
  if (i < 0 || i >= w) return {};
  const std::int32_t j = ngetint(ctx);
  v = m.variables().find(k);
  if (!v || j < 0 || j >= v->dim2) return {};
  // Rows lie one after another: with dim1 = -4 and dim2 = 3, i = 1 and j = 2 give slot 1 + 2 * 4 =
  // 9.
  return m.variables().slot_ref(k, static_cast<std::int32_t>(i + j * w));
}

SlotRef pop_slot_follow(ScriptContext& ctx) { return follow_alias(ctx.machine(), pop_slot(ctx)); }

bool copy_into(ValuePool& pool, ValueHandle to, ValueHandle from) {
  pool[to] = pool[from];
  pool.alias_target(to) = pool.alias_target(from);
  // A String's bytes are held beside its Value in the pool, so the assignments above do not bring
  // them along. The length counts the closing NUL, which is therefore copied too.
  if (pool[from].type == ValueType::String) {
    const ScriptString& text = pool.string(from);
    if (text.data && text.length > 0) {
      char* data = new (std::nothrow) char[static_cast<std::size_t>(text.length)];
      if (!data) return false;
      std::memcpy(data, text.data.get(), static_cast<std::size_t>(text.length));
      pool.string(to).data.reset(data);
      pool.string(to).length = text.length;
    }
  }
  return true;
}

ValueHandle copy_value(Machine& machine, ValueHandle value) {
  ValuePool& pool = machine.pool();
  // A stale or empty handle is refused before allocating, so it cannot bring up the exhaustion
  // box.
  if (!pool.in_use(value)) return kNoValue;
  const ValueHandle c = alloc_value(machine);
  if (c == kNoValue) return kNoValue;
  if (!copy_into(pool, c, value)) {
    pool.release(c);
    return kNoValue;
  }
  return c;
}

ValueHandle* slot_at(Machine& machine, const SlotRef& ref) { return machine.variables().resolve(ref); }

SlotRef follow_alias(Machine& machine, const SlotRef& ref) {
  const ValueHandle* slot = slot_at(machine, ref);
  if (!slot) return ref;
  const ValuePool& pool = machine.pool();
  const Value* v = pool.find(*slot);
  if (!v || v->type != ValueType::Alias) return ref;
  const SlotRef target = pool.alias_target(*slot);
  return slot_at(machine, target) ? target : SlotRef{};
}

}  // namespace kobu::vm

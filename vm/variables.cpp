/*
 * Turns script variable ids into element slots, and creates, re-dimensions and frees the variables
 * behind them. An id passes through a table to a store index, and the store's record holds the
 * slots, whose handles name values in the pool. Freeing follows the same path: the table destroys
 * its variables in the store, which releases their values to the pool. Each record's generation
 * ties this together, since raising it makes every SlotRef made earlier stop resolving.
 */
#include "vm/variables.h"

#include <algorithm>

#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"

namespace kobu::vm {

std::int32_t VariableStore::create() {
  std::int32_t index;
  if (!free_.empty()) {
    // The record freed last is reused first, and its generation carries on from the earlier
    // variable.
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::int32_t>(records_.size());
    records_.push_back(std::make_unique<Record>());
  }
  Record& r = *records_[static_cast<std::size_t>(index)];
  r.live = true;
  r.variable.dim1 = 0;
  r.variable.dim2 = 0;
  // A reused record keeps its slot storage, so a new scalar costs no allocation.
  r.variable.slots.assign(1, kNoValue);
  ++live_count_;
  return index;
}

void VariableStore::destroy(std::int32_t index, ValuePool& pool) {
  Variable* v = find(index);
  // A freed record is not found, so a second destroy cannot put the same index on the free list
  // twice.
  if (!v) return;
  for (ValueHandle& h : v->slots) {
    pool.release(h);
    h = kNoValue;
  }
  Record& r = *records_[static_cast<std::size_t>(index)];
  r.live = false;
  // Raised here because the live flag alone would let an old SlotRef resolve again once the record
  // is reused.
  ++r.generation;
  free_.push_back(index);
  --live_count_;
}

void VariableStore::clear() {
  records_.clear();
  free_.clear();
  live_count_ = 0;
}

// Generations stay as they are, so existing SlotRefs still resolve, now to empty slots.
void VariableStore::forget_values() {
  for (const auto& r : records_)
    for (ValueHandle& h : r->variable.slots) h = kNoValue;
}

void VariableStore::renew(std::int32_t index) {
  if (Record* r = record(index); r && r->live) ++r->generation;
}

bool VariableTable::add(std::int32_t id, std::int32_t variable) {
  if (id < 0 || id >= kMaxVariables || count_ >= kMaxVariables) return false;
  std::int32_t& entry = id_map_[static_cast<std::size_t>(id)];
  if (entry >= 0) return false;
  variables_[static_cast<std::size_t>(count_)] = variable;
  // If the third entry is id 7 with store index 12, variables_[2] and store_index_[7] become 12
  // and id_map_[7] becomes 2.
  store_index_[static_cast<std::size_t>(id)] = variable;
  entry = count_;
  ++count_;
  return true;
}

void VariableTable::clear() {
  count_ = 0;
  variables_.fill(-1);
  id_map_.fill(-1);
  store_index_.fill(-1);
}

void VariableTable::release(VariableStore& store, ValuePool& pool) {
  // Must run before clear, which resets count_ and the indices this loop reads.
  for (std::int32_t k = 0; k < count_; ++k) store.destroy(variables_[static_cast<std::size_t>(k)], pool);
  clear();
}

std::int32_t get_variable(ScriptContext& ctx, std::int32_t id) {
  Machine& m = ctx.machine();
  if (id < 0 || id >= kMaxVariables) {
    script_error(ctx, "get_variable",
                 sjis_printf("変数番号が範囲外です(#%x[hex])", static_cast<unsigned>(id)));
    return -1;
  }
  // A local hides a global with the same id.
  if (const std::int32_t k = ctx.locals.lookup(id); k >= 0) return k;
  if (const std::int32_t k = m.globals().lookup(id); k >= 0) return k;
  // A new local scalar. The id map has no entry for the id, so the table has room: each
  // of its at most 2048 entries belongs to a different id.
  const std::int32_t k = m.variables().create();
  ctx.locals.add(id, k);
  return k;
}

SlotRef findreg(const VariableTable& table, ScriptContext& ctx, std::int32_t id) {
  Machine& m = ctx.machine();
  const std::int32_t k = table.lookup(id);
  const Variable* v = m.variables().find(k);
  if (!v) return {};
  if (v->dim1 == 0) return m.variables().slot_ref(k, 0);
  const std::int32_t i = ngetint(ctx);
  // The variable is looked up afresh after each pop, so no pointer is relied on across ngetint.
  v = m.variables().find(k);
  if (!v) return {};
  if (v->dim1 > 0) {
    if (i >= 0 && i < v->dim1) return m.variables().slot_ref(k, i);
    script_error(ctx, "findreg",
                 sjis_printf("配列参照が範囲外です(変数:#%x[hex],id:%d[d],max:%d[d])", static_cast<unsigned>(id), i,
                             v->dim1));
    return {};
  }
  const std::int64_t w = -static_cast<std::int64_t>(v->dim1);
  // Stays -1 in the report when the first index is already out of range; the second is then not
  // popped.
  std::int32_t j = -1;
  if (i >= 0 && i < w) {
    j = ngetint(ctx);
    v = m.variables().find(k);
    if (!v) return {};
    // With width 4, element (1, 2) is slot 1 + 2 * 4 = 9.
    if (j >= 0 && j < v->dim2) return m.variables().slot_ref(k, static_cast<std::int32_t>(i + j * w));
  }
  script_error(ctx, "findreg",
               sjis_printf("２次配列参照が範囲外です(変数:#%x[hex],id:(%d,%d)[d],max:(%d,%d)[d])",
                           static_cast<unsigned>(id), i, j, static_cast<std::int32_t>(w), v->dim2));
  return {};
}

bool resize_variable(ScriptContext& ctx, std::int32_t variable, std::int32_t first, std::int32_t second) {
  Machine& m = ctx.machine();
  Variable* v = m.variables().find(variable);
  if (!v) return false;

  // 64 bits hold the negation of the lowest 32-bit value and the product of any two sizes.
  std::int64_t width, height;
  if (first < 0) {
    width = -static_cast<std::int64_t>(first);
    height = second;
  } else {
    width = first == 0 ? 1 : first;
    height = 1;
  }
  // A height of 0 gives an array without elements (every access is out of range), which
  // scripts may rely on; a negative height or an array too large to allocate is refused.
  if (height < 0 || width * height > kMaxArrayElements) {
    script_error(ctx, "resize_variable", sjis_printf("配列の大きさが不正です(%d,%d)", first, second));
    return false;
  }

  // A scalar counts as a 1 x 1 array, so its value becomes the first element.
  std::int64_t old_width = 1, old_height = 1;
  if (v->dim1 > 0) {
    old_width = v->dim1;
  } else if (v->dim1 < 0) {
    old_width = -static_cast<std::int64_t>(v->dim1);
    old_height = v->dim2;
  }

  // Allocated before the variable is touched, so a failed allocation leaves it unchanged.
  std::vector<ValueHandle> slots(static_cast<std::size_t>(width * height), kNoValue);
  for (std::int64_t y = 0; y < height && y < old_height; ++y)
    for (std::int64_t x = 0; x < width && x < old_width; ++x) {
      // Going from width 3 to width 2, element (1, 1) moves from slot 4 to slot 3.
      const auto from = static_cast<std::size_t>(x + y * old_width);
      if (from >= v->slots.size()) continue;
      slots[static_cast<std::size_t>(x + y * width)] = v->slots[from];
      // Ownership has moved, so the loop below releases only the values that were cut off.
      v->slots[from] = kNoValue;
    }
  for (ValueHandle& h : v->slots) {
    m.pool().release(h);
    h = kNoValue;
  }
  v->slots = std::move(slots);
  v->dim1 = first;
  v->dim2 = first < 0 ? second : 0;
  // The old slots are gone: aliases to them must not reach the new ones.
  m.variables().renew(variable);
  return true;
}

}  // namespace kobu::vm

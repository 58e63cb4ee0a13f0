#pragma once
// Script variables: scalars and one- or two-dimensional arrays of element slots, and the
// 2048-entry tables that find them by id (one per task for locals, one global).
//
// Every Variable lives in the machine's VariableStore, named by its index there; tables
// hold those indices. The store is a slab: a freed variable's record is kept for reuse with
// a new generation, so a SlotRef made before the variable went no longer resolves (see
// slot_ref.h). A record never moves while the store grows.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vm/limits.h"
#include "vm/slot_ref.h"
#include "vm/value_pool.h"

namespace kobu::base {
class StateWriter;
class StateReader;
}  // namespace kobu::base

namespace kobu::vm {

class ScriptContext;

struct Variable {
  // 0 scalar (one slot); n > 0 a one-dimensional array of n slots; -w < 0 a two-dimensional
  // array of width w.
  std::int32_t dim1 = 0;
  // The height of a two-dimensional array, 0 otherwise.
  std::int32_t dim2 = 0;
  // Element (x, y) of a two-dimensional array is slot x + y * w. Each slot is empty
  // (kNoValue) or owns exactly one value.
  std::vector<ValueHandle> slots;
};

class VariableStore {
 public:
  // A new scalar with one empty slot; returns its index.
  std::int32_t create();
  // Releases the variable's values and frees its record.
  void destroy(std::int32_t index, ValuePool& pool);
  // Frees every record (their values are simply forgotten).
  void clear();
  // Empties every slot of every variable without releasing anything (the pool the values
  // lived in is being replaced).
  void forget_values();

  Variable* find(std::int32_t index) {
    Record* r = record(index);
    return r && r->live ? &r->variable : nullptr;
  }
  // The checked name of one slot; an index outside the slots gives a name that resolves
  // to nothing.
  SlotRef slot_ref(std::int32_t index, std::int32_t slot) const {
    const Record* r = record(index);
    return r ? SlotRef{index, r->generation, slot} : SlotRef{};
  }
  // The slot a name stands for, or nullptr when the variable is gone, was re-dimensioned
  // since the name was made, or the slot is outside its slots.
  ValueHandle* resolve(const SlotRef& ref) {
    Record* r = record(ref.variable);
    if (!r || !r->live || r->generation != ref.generation) return nullptr;
    if (ref.slot < 0 || ref.slot >= static_cast<std::int32_t>(r->variable.slots.size())) return nullptr;
    return &r->variable.slots[static_cast<std::size_t>(ref.slot)];
  }
  // Called when the variable's slots are replaced: names of the old slots stop resolving.
  void renew(std::int32_t index);

  std::int32_t live_count() const { return live_count_; }

  // Every record with its generation, so that names made before a save resolve after a
  // restore (machine_state.cpp); load_state reads into an empty store, and every slot must
  // be empty or a value in use in `pool`.
  void save_state(base::StateWriter& out) const;
  bool load_state(base::StateReader& in, const ValuePool& pool);

 private:
  struct Record {
    Variable variable;
    std::uint32_t generation = 0;
    bool live = false;
  };
  Record* record(std::int32_t index) const {
    return index >= 0 && index < static_cast<std::int32_t>(records_.size())
               ? records_[static_cast<std::size_t>(index)].get()
               : nullptr;
  }
  // Each record is allocated once and never moves; freed records are reused.
  std::vector<std::unique_ptr<Record>> records_;
  std::vector<std::int32_t> free_;
  std::int32_t live_count_ = 0;
};

class VariableTable {
 public:
  VariableTable() { clear(); }

  // The store index of the variable with this id, or -1 (also for ids outside 0-2047).
  std::int32_t lookup(std::int32_t id) const {
    if (id < 0 || id >= kMaxVariables) return -1;
    return store_index_[static_cast<std::size_t>(id)];
  }
  bool has(std::int32_t id) const { return lookup(id) >= 0; }
  // Enters a new variable for an id that has none; false for an id outside 0-2047, an id
  // already present or a full table.
  bool add(std::int32_t id, std::int32_t variable);
  // Forgets every entry (the variables themselves are not touched).
  void clear();
  // Destroys every variable of the table in the store, then forgets them.
  void release(VariableStore& store, ValuePool& pool);

  std::int32_t count() const { return count_; }
  std::int32_t variable_at(std::int32_t k) const { return variables_[static_cast<std::size_t>(k)]; }

  // The entries in their order (machine_state.cpp); load_state reads into a cleared table.
  void save_state(base::StateWriter& out) const;
  bool load_state(base::StateReader& in);

 private:
  std::int32_t count_ = 0;
  std::array<std::int32_t, kMaxVariables> variables_;
  std::array<std::int32_t, kMaxVariables> id_map_;
  // variables_[id_map_[id]] for every id entered, -1 for the others: the lookup in one step.
  std::array<std::int32_t, kMaxVariables> store_index_;
};

// The variable of an id for the task: its local one, else the global one, else a new local
// scalar. Returns the store index, or -1 after a report when the id lies outside 0-2047.
std::int32_t get_variable(ScriptContext& ctx, std::int32_t id);

// Locates an element of the variable `id` of `table`, popping its indexes (first index
// first). Nothing, and nothing popped, when the table has no such id; nothing after a
// report when an index is out of range.
SlotRef findreg(const VariableTable& table, ScriptContext& ctx, std::int32_t id);

// Re-dimensions a variable (core statement 33): `first` >= 0 makes a one-dimensional array
// of `first` elements (0 keeps a scalar), `first` < 0 a (-first) x `second` array. Elements
// keep their (x, y) position; growing adds empty elements, shrinking releases the cut-off
// ones. A negative height or more than kMaxArrayElements slots is refused with a report
// and leaves the variable as it was (false).
bool resize_variable(ScriptContext& ctx, std::int32_t variable, std::int32_t first, std::int32_t second);

}  // namespace kobu::vm

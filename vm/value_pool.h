#pragma once
// The one pool every script value lives in.
//
// Values are named by 32-bit handles (pool indices), never by address: a handle fits the
// 32-bit payloads, slots and stack entries on any machine, and every use is checked
// against the pool, so a handle left over from before a re-creation reads as no value.
// Entries are handed out through an index free list: ascending order until the first
// release, then last released, first reused. Releasing keeps an entry's type code, so a
// code other than NeverUsed means the entry has held a value since the pool was created.
#include <cstdint>
#include <vector>

#include "vm/slot_ref.h"
#include "vm/value.h"

namespace kobu::base {
class StateWriter;
class StateReader;
}  // namespace kobu::base

namespace kobu::vm {

using ValueHandle = std::int32_t;
inline constexpr ValueHandle kNoValue = -1;

class ValuePool {
 public:
  explicit ValuePool(std::int32_t size);

  // A fresh pool of `size` entries (clamped to 0..kMaxPoolSize), all NeverUsed; the old
  // entries and their strings are gone. When the memory cannot be had the pool has no
  // entries.
  void create(std::int32_t size);
  // Frees every entry; afterwards the pool has no entries and every release is a no-op.
  void destroy();

  // The first free entry, in use from now on; kNoValue when none is free. The caller sets
  // type and payload.
  ValueHandle allocate() {
    const std::int32_t k = head_;
    if (k < 0) return kNoValue;
    Entry& e = entries_[static_cast<std::size_t>(k)];
    head_ = e.next;
    e.in_use = 1;
    return k;
  }
  // Frees a String's bytes and returns the entry to the head of the free chain. A handle
  // that is out of range or not in use is ignored, so a stale handle cannot corrupt the
  // chain.
  void release(ValueHandle handle) {
    if (!in_use(handle)) return;
    const auto i = static_cast<std::size_t>(handle);
    Entry& e = entries_[i];
    if (e.string_reached) {
      strings_[i].data.reset();
      strings_[i].length = 0;
      e.string_reached = 0;
    }
    e.in_use = 0;
    e.next = head_;
    head_ = handle;
  }

  bool in_use(ValueHandle handle) const {
    return handle >= 0 && handle < size() && entries_[static_cast<std::size_t>(handle)].in_use != 0;
  }
  // The value of a handle in use, or nullptr.
  Value* find(ValueHandle handle) {
    return in_use(handle) ? &entries_[static_cast<std::size_t>(handle)].value : nullptr;
  }
  const Value* find(ValueHandle handle) const {
    return in_use(handle) ? &entries_[static_cast<std::size_t>(handle)].value : nullptr;
  }
  // Unchecked access for a handle known to be in use.
  Value& operator[](ValueHandle handle) { return entries_[static_cast<std::size_t>(handle)].value; }
  const Value& operator[](ValueHandle handle) const { return entries_[static_cast<std::size_t>(handle)].value; }
  // Whoever may change an entry's string comes through here, so release knows which
  // entries can hold bytes to free.
  ScriptString& string(ValueHandle handle) {
    entries_[static_cast<std::size_t>(handle)].string_reached = 1;
    return strings_[static_cast<std::size_t>(handle)];
  }
  const ScriptString& string(ValueHandle handle) const { return strings_[static_cast<std::size_t>(handle)]; }
  SlotRef& alias_target(ValueHandle handle) { return aliases_[static_cast<std::size_t>(handle)]; }
  const SlotRef& alias_target(ValueHandle handle) const { return aliases_[static_cast<std::size_t>(handle)]; }

  // The text of a String value in use; empty for anything else.
  std::string_view text(ValueHandle handle) const {
    const Value* v = find(handle);
    return v && v->type == ValueType::String ? string(handle).text() : std::string_view{};
  }

  std::int32_t size() const { return static_cast<std::int32_t>(entries_.size()); }

  // One entry: the value, the free entry that follows it in the chain while it is free,
  // whether it is in use, and whether its string was handed out for change since it was
  // last released (only then can it hold bytes).
  struct Entry {
    Value value;
    std::int32_t next = -1;
    std::uint8_t in_use = 0;
    std::uint8_t string_reached = 0;
  };
  // The pool's arrays and the chain's head as they are, for the interpreter's inner loop
  // (plain_run.h): valid until the pool is re-created or destroyed, which that loop never
  // does; it stores the head back with set_head.
  struct Arrays {
    Entry* entries;
    ScriptString* strings;
    std::int32_t size;
    std::int32_t head;
  };
  Arrays arrays() { return {entries_.data(), strings_.data(), size(), head_}; }
  void set_head(std::int32_t head) { head_ = head; }
  // Entries whose type code is not NeverUsed (used at least once since creation).
  std::int32_t touched_count() const;

  // Every entry with its type, payload, string, alias and place in the free chain, so that
  // a restored pool hands out the same entries in the same order (machine_state.cpp).
  void save_state(base::StateWriter& out) const;
  // Reads a pool written by save_state into this empty pool; false when the bytes are not
  // one (the reader is then failed and the pool may hold part of them: read into a fresh
  // pool and move it in only on success).
  bool load_state(base::StateReader& in);
  // The free list as the design lays it out: element 0 is the first free entry, element
  // k + 1 the one after k (for an entry in use, the one that followed it when it was taken).
  std::vector<std::int32_t> free_list() const;

 private:
  std::vector<Entry> entries_;
  std::int32_t head_ = -1;
  std::vector<ScriptString> strings_;
  std::vector<SlotRef> aliases_;
};

}  // namespace kobu::vm

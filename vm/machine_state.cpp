// The machine's part of a save state. Everything is read into fresh tables first and
// checked against what the machine relies on (every handle in a slot or on a stack names a
// value in use, the free chain runs through free entries only, sizes fit their arrays),
// and only moved in once all of it has read.
#include <memory>

#include "base/state_bytes.h"
#include "vm/machine.h"
#include "vm/script_context.h"

namespace kobu::vm {
namespace {

constexpr std::size_t kMaxText = 1u << 16;
constexpr std::size_t kMaxImage = 0x7FFFFFFF;
constexpr std::size_t kMaxRecords = std::size_t{1} << 24;

bool is_empty_or_in_use(ValueHandle h, const ValuePool& pool) { return h == kNoValue || pool.in_use(h); }

void save_optional_text(base::StateWriter& out, const std::optional<std::string>& s) {
  out.u8(s ? 1 : 0);
  if (s) out.text(*s);
}
std::optional<std::string> load_optional_text(base::StateReader& in) {
  if (in.u8() == 0) return std::nullopt;
  return in.text(kMaxText);
}

}  // namespace

void ValuePool::save_state(base::StateWriter& out) const {
  out.i32(size());
  out.i32(head_);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    out.i32(static_cast<std::int32_t>(e.value.type));
    out.u32(e.value.payload);
    out.i32(e.next);
    out.u8(e.in_use);
    out.u8(e.string_reached);
    if (e.in_use && e.string_reached) {
      const ScriptString& s = strings_[i];
      out.u8(s.data ? 1 : 0);
      if (s.data) out.block({reinterpret_cast<const std::uint8_t*>(s.data.get()), static_cast<std::size_t>(s.length)});
    }
    if (e.in_use && e.value.type == ValueType::Alias) {
      out.i32(aliases_[i].variable);
      out.u32(aliases_[i].generation);
      out.i32(aliases_[i].slot);
    }
  }
}

bool ValuePool::load_state(base::StateReader& in) {
  const std::int32_t n = static_cast<std::int32_t>(in.count(kMaxPoolSize, 14));
  create(n);
  if (!in.ok() || size() != n) return in.expect(false);
  head_ = in.i32();
  in.expect(head_ >= -1 && head_ < n);
  for (std::size_t i = 0; in.ok() && i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const std::int32_t type = in.i32();
    in.expect(type >= -1 && type <= 9);
    e.value.type = static_cast<ValueType>(type);
    e.value.payload = in.u32();
    e.next = in.i32();
    e.in_use = in.u8();
    e.string_reached = in.u8();
    in.expect(e.next >= -1 && e.next < n && e.in_use <= 1 && e.string_reached <= 1);
    if (e.in_use && e.string_reached && in.u8() != 0) {
      const std::span<const std::uint8_t> b = in.block(0x7FFFFFFF);
      ScriptString& s = strings_[i];
      s.data = std::make_unique<char[]>(b.size() ? b.size() : 1);
      std::copy(b.begin(), b.end(), s.data.get());
      s.length = static_cast<std::int32_t>(b.size());
    }
    if (!e.in_use) e.string_reached = 0;
    if (e.in_use && e.value.type == ValueType::Alias) {
      aliases_[i].variable = in.i32();
      aliases_[i].generation = in.u32();
      aliases_[i].slot = in.i32();
    }
  }
  if (!in.ok()) return false;
  // The chain runs through free entries only and reaches each of them once.
  std::int32_t free_entries = 0;
  for (const Entry& e : entries_) free_entries += e.in_use ? 0 : 1;
  std::int32_t walked = 0;
  for (std::int32_t k = head_; k >= 0; k = entries_[static_cast<std::size_t>(k)].next) {
    if (entries_[static_cast<std::size_t>(k)].in_use || ++walked > free_entries) return in.expect(false);
  }
  return in.expect(walked == free_entries);
}

void VariableStore::save_state(base::StateWriter& out) const {
  out.u32(static_cast<std::uint32_t>(records_.size()));
  for (const std::unique_ptr<Record>& r : records_) {
    out.u8(r ? 1 : 0);
    if (!r) continue;
    out.u32(r->generation);
    out.u8(r->live ? 1 : 0);
    out.i32(r->variable.dim1);
    out.i32(r->variable.dim2);
    out.u32(static_cast<std::uint32_t>(r->variable.slots.size()));
    for (const ValueHandle h : r->variable.slots) out.i32(h);
  }
  out.u32(static_cast<std::uint32_t>(free_.size()));
  for (const std::int32_t k : free_) out.i32(k);
}

bool VariableStore::load_state(base::StateReader& in, const ValuePool& pool) {
  const std::size_t n = in.count(kMaxRecords, 1);
  records_.clear();
  live_count_ = 0;
  for (std::size_t k = 0; in.ok() && k < n; ++k) {
    if (in.u8() == 0) {
      records_.emplace_back();
      continue;
    }
    auto r = std::make_unique<Record>();
    r->generation = in.u32();
    r->live = in.u8() != 0;
    Variable& v = r->variable;
    v.dim1 = in.i32();
    v.dim2 = in.i32();
    const std::size_t slots = in.count(static_cast<std::size_t>(kMaxArrayElements), 4);
    // The slots are as many as the dimensions say.
    const std::int64_t expected = v.dim1 == 0  ? (v.dim2 == 0 ? 1 : -1)
                                  : v.dim1 > 0 ? (v.dim2 == 0 ? v.dim1 : -1)
                                               : (v.dim2 >= 0 ? -std::int64_t{v.dim1} * v.dim2 : -1);
    in.expect(expected == static_cast<std::int64_t>(slots));
    v.slots.resize(in.ok() ? slots : 0);
    for (ValueHandle& h : v.slots) {
      h = in.i32();
      in.expect(is_empty_or_in_use(h, pool));
    }
    live_count_ += r->live ? 1 : 0;
    records_.push_back(std::move(r));
  }
  const std::size_t free_count = in.count(kMaxRecords, 4);
  free_.clear();
  for (std::size_t k = 0; in.ok() && k < free_count; ++k) {
    const std::int32_t index = in.i32();
    const Record* r = record(index);
    in.expect(r && !r->live);
    free_.push_back(index);
  }
  return in.ok();
}

void VariableTable::save_state(base::StateWriter& out) const {
  out.i32(count_);
  for (std::int32_t k = 0; k < count_; ++k) out.i32(variables_[static_cast<std::size_t>(k)]);
  for (const std::int32_t k : id_map_) out.i32(k);
}

bool VariableTable::load_state(base::StateReader& in) {
  clear();
  const std::int32_t n = in.i32();
  if (!in.expect(n >= 0 && n <= kMaxVariables)) return false;
  for (std::int32_t k = 0; k < n; ++k) variables_[static_cast<std::size_t>(k)] = in.i32();
  for (std::size_t id = 0; id < id_map_.size(); ++id) {
    const std::int32_t k = in.i32();
    in.expect(k >= -1 && k < n);
    id_map_[id] = in.ok() ? k : -1;
    store_index_[id] = id_map_[id] >= 0 ? variables_[static_cast<std::size_t>(id_map_[id])] : -1;
  }
  count_ = in.ok() ? n : 0;
  return in.ok();
}

void ObjectCache::save_state(base::StateWriter& out) const {
  out.i32(count_);
  for (std::int32_t k = 0; k < count_; ++k) {
    const Entry& e = entries_[static_cast<std::size_t>(k)];
    out.text(e.path);
    out.block(e.bytes);
    out.i32(e.size);
  }
}

bool ObjectCache::load_state(base::StateReader& in) {
  const std::int32_t n = in.i32();
  if (!in.expect(n >= 0 && n <= kCacheEntries)) return false;
  for (std::int32_t k = 0; in.ok() && k < n; ++k) {
    Entry& e = entries_[static_cast<std::size_t>(k)];
    e.path = in.text(kMaxObjectPath);
    const std::span<const std::uint8_t> b = in.block(kMaxImage);
    e.bytes.assign(b.begin(), b.end());
    e.size = in.i32();
    in.expect(e.size >= 0 && static_cast<std::size_t>(e.size) <= e.bytes.size());
  }
  count_ = in.ok() ? n : 0;
  return in.ok();
}

std::int32_t ObjectCache::index_of(const std::uint8_t* bytes) const {
  for (std::int32_t k = 0; k < count_; ++k)
    if (bytes != nullptr && entries_[static_cast<std::size_t>(k)].bytes.data() == bytes) return k;
  return -1;
}

void Machine::save_state(base::StateWriter& out) const {
  out.u32(random_.state());
  pool_.save_state(out);
  variables_.save_state(out);
  globals_.save_state(out);
  cache_.save_state(out);
  for (std::int32_t slot = 0; slot < kMaxTasks; ++slot) {
    const ScriptContext* t = tasks_.at(slot);
    out.u8(t ? 1 : 0);
    if (!t) continue;
    const std::int32_t shared = t->code.shared ? cache_.index_of(t->code.bytes) : -1;
    out.i32(shared);
    if (shared < 0) out.block(t->code.owned);
    out.i32(t->code.size);
    out.i32(t->code.position);
    t->locals.save_state(out);
    out.i32(t->top);
    for (std::int32_t k = 0; k < t->top; ++k) out.i32(t->stack[static_cast<std::size_t>(k)]);
    out.i32(t->return_depth);
    for (std::int32_t k = 0; k < t->return_depth; ++k) out.i32(t->returns[static_cast<std::size_t>(k)]);
    out.i32(t->frame_count);
    for (std::int32_t k = 0; k < t->frame_count; ++k) out.i32(t->frames[static_cast<std::size_t>(k)]);
    out.i32(t->state);
    out.i32(t->wake_time);
    out.i32(t->next);
    out.i32(t->line);
    save_optional_text(out, t->script_name);
    save_optional_text(out, t->second_name);
  }
}

bool Machine::load_state(base::StateReader& in) {
  if (running()) return false;
  const std::uint32_t random_state = in.u32();
  ValuePool pool(0);
  pool.load_state(in);
  VariableStore variables;
  if (in.ok()) variables.load_state(in, pool);
  auto globals = std::make_unique<VariableTable>();
  if (in.ok()) globals->load_state(in);
  auto cache = std::make_unique<ObjectCache>();
  if (in.ok()) cache->load_state(in);

  struct Loaded {
    std::unique_ptr<ScriptContext> task;
    std::int32_t shared = -1;
  };
  std::vector<Loaded> tasks(kMaxTasks);
  for (std::int32_t slot = 0; in.ok() && slot < kMaxTasks; ++slot) {
    if (in.u8() == 0) continue;
    auto t = std::make_unique<ScriptContext>(*this);
    Loaded& l = tasks[static_cast<std::size_t>(slot)];
    l.shared = in.i32();
    in.expect(l.shared >= -1 && l.shared < cache->count());
    if (l.shared < 0) {
      const std::span<const std::uint8_t> b = in.block(kMaxImage);
      t->code.owned.assign(b.begin(), b.end());
    }
    t->code.size = in.i32();
    t->code.position = in.i32();
    const std::int32_t available =
        !in.ok() ? 0 : l.shared >= 0 ? cache->entry_size(l.shared) : static_cast<std::int32_t>(t->code.owned.size());
    in.expect(t->code.size >= 0 && t->code.size <= available);
    t->locals.load_state(in);
    t->top = in.i32();
    in.expect(t->top >= 0 && t->top <= kStackSize);
    for (std::int32_t k = 0; in.ok() && k < t->top; ++k) {
      ValueHandle& h = t->stack[static_cast<std::size_t>(k)];
      h = in.i32();
      in.expect(is_empty_or_in_use(h, pool));
    }
    t->return_depth = in.i32();
    in.expect(t->return_depth >= 0 && t->return_depth <= kMaxReturnDepth);
    for (std::int32_t k = 0; in.ok() && k < t->return_depth; ++k) t->returns[static_cast<std::size_t>(k)] = in.i32();
    t->frame_count = in.i32();
    in.expect(t->frame_count >= 1 && t->frame_count <= kMaxFrames);
    for (std::int32_t k = 0; in.ok() && k < t->frame_count; ++k) t->frames[static_cast<std::size_t>(k)] = in.i32();
    t->state = in.i32();
    t->wake_time = in.i32();
    t->slot = slot;
    t->next = in.i32();
    in.expect(t->next >= -1 && t->next < kMaxTasks);
    t->line = in.i32();
    t->script_name = load_optional_text(in);
    t->second_name = load_optional_text(in);
    l.task = std::move(t);
  }
  if (!in.ok()) {
    // The contexts read so far hold handles of the pool that goes with them: forget them.
    for (Loaded& l : tasks)
      if (l.task) l.task->top = 0;
    return false;
  }

  // Everything read: the old tasks go (their values went with the old pool), the new
  // tables come in, and shared images point into the new cache.
  for (std::int32_t slot = 0; slot < kMaxTasks; ++slot) tasks_.take(slot).reset();
  random_.seed(random_state);
  pool_ = std::move(pool);
  variables_ = std::move(variables);
  globals_ = *globals;
  cache_ = std::move(*cache);
  for (std::int32_t slot = 0; slot < kMaxTasks; ++slot) {
    Loaded& l = tasks[static_cast<std::size_t>(slot)];
    if (!l.task) continue;
    CodeImage& code = l.task->code;
    code.shared = l.shared >= 0;
    code.bytes = code.shared ? cache_.entry_bytes(l.shared) : code.owned.data();
    tasks_.place(slot, std::move(l.task));
  }
  return true;
}

}  // namespace kobu::vm

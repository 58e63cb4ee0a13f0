#include "vm/value_pool.h"

#include <algorithm>
#include <new>

#include "vm/limits.h"

namespace kobu::vm {

ValuePool::ValuePool(std::int32_t size) { create(size); }

void ValuePool::create(std::int32_t size) {
  const auto n = static_cast<std::size_t>(std::clamp(size, 0, kMaxPoolSize));
  try {
    entries_.assign(n, Entry{});
    strings_.clear();
    strings_.resize(n);
    aliases_.assign(n, SlotRef{});
  } catch (const std::bad_alloc&) {
    // A pool whose memory cannot be had is made empty: every allocation fails, as in an
    // exhausted pool, instead of the exception ending the program.
    destroy();
    return;
  }
  // The chain 0, 1, ..., N - 1, then -1.
  for (std::size_t k = 0; k + 1 < n; ++k) entries_[k].next = static_cast<std::int32_t>(k + 1);
  head_ = n > 0 ? 0 : -1;
}

void ValuePool::destroy() {
  entries_.clear();
  entries_.shrink_to_fit();
  strings_.clear();
  strings_.shrink_to_fit();
  aliases_.clear();
  aliases_.shrink_to_fit();
  head_ = -1;
}

std::int32_t ValuePool::touched_count() const {
  return static_cast<std::int32_t>(std::count_if(entries_.begin(), entries_.end(),
                                                 [](const Entry& e) { return e.value.type != ValueType::NeverUsed; }));
}

std::vector<std::int32_t> ValuePool::free_list() const {
  std::vector<std::int32_t> list(entries_.size() + 1);
  list[0] = head_;
  for (std::size_t k = 0; k < entries_.size(); ++k) list[k + 1] = entries_[k].next;
  return list;
}

}  // namespace kobu::vm

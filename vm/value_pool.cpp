#include "vm/value_pool.h"

#include <algorithm>
#include <new>

#include "vm/limits.h"

namespace kobu::vm {

ValuePool::ValuePool(std::int32_t size) { create(size); }

void ValuePool::create(std::int32_t size) {
  const auto n = static_cast<std::size_t>(std::clamp(size, 0, kMaxPoolSize));
  try {
    values_.assign(n, Value{});
    strings_.clear();
    strings_.resize(n);
    aliases_.assign(n, SlotRef{});
    in_use_.assign(n, 0);
    free_list_.assign(n + 1, -1);
  } catch (const std::bad_alloc&) {
    // A pool whose memory cannot be had is made empty: every allocation fails, as in an
    // exhausted pool, instead of the exception ending the program.
    destroy();
    return;
  }
  // The chain 0, 1, ..., N - 1, then -1.
  for (std::size_t k = 0; k < n; ++k) free_list_[k] = static_cast<std::int32_t>(k);
  free_list_[n] = -1;
}

void ValuePool::destroy() {
  values_.clear();
  values_.shrink_to_fit();
  strings_.clear();
  strings_.shrink_to_fit();
  aliases_.clear();
  aliases_.shrink_to_fit();
  in_use_.clear();
  in_use_.shrink_to_fit();
  free_list_.assign(1, -1);
}

std::int32_t ValuePool::touched_count() const {
  return static_cast<std::int32_t>(
      std::count_if(values_.begin(), values_.end(), [](const Value& v) { return v.type != ValueType::NeverUsed; }));
}

}  // namespace kobu::vm

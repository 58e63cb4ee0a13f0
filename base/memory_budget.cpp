/*
 * Keeps one atomic total of the bytes held and hands out move-only charges that subtract their
 * share when released or destroyed. A request adds its whole amount to the total or nothing, and a
 * refusal is logged when a trace is set. A charge keeps a plain pointer to its budget, so the
 * budget must outlive each charge still holding bytes.
 */
#include "base/memory_budget.h"

#include <algorithm>
#include <utility>

#include "base/diagnostics.h"
#include "platform/text/text_encoding.h"

namespace kobu::base {

using platform::sjis;

std::int64_t default_memory_limit(std::int64_t physical_bytes) {
  if (physical_bytes <= 0) return kGiB;
  return std::min(kGiB, physical_bytes / 4);
}

std::string describe_bytes(std::int64_t bytes) {
  // Zero would pass each remainder test, so it is kept out and prints as plain bytes.
  if (bytes > 0 && bytes % kGiB == 0) return std::to_string(bytes / kGiB) + "GiB";
  if (bytes > 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + "MiB";
  if (bytes > 0 && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + "KiB";
  return std::to_string(bytes) + sjis("バイト");
}

MemoryCharge::MemoryCharge(MemoryCharge&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryCharge& MemoryCharge::operator=(MemoryCharge&& other) noexcept {
  // On self-assignment, release would empty the very charge being moved.
  if (this != &other) {
    release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void MemoryCharge::release() {
  if (budget_ && bytes_ != 0) budget_->give_back(bytes_);
  budget_ = nullptr;
  bytes_ = 0;
}

void MemoryCharge::reduce_to(std::int64_t bytes) {
  if (bytes < 0 || bytes >= bytes_) return;
  if (budget_) budget_->give_back(bytes_ - bytes);
  bytes_ = bytes;
}

MemoryBudget::MemoryBudget(std::int64_t limit, Diagnostics* trace) : limit_(limit), trace_(trace) {}

std::optional<MemoryCharge> MemoryBudget::charge(std::int64_t bytes, std::string_view what) {
  if (bytes == 0) return MemoryCharge(this, 0);
  std::int64_t used = in_use_.load();
  for (;;) {
    // Subtracting avoids overflow in used + bytes for huge requests. With a limit of 100 and 70
    // held, 30 fits and 31 is refused.
    if (bytes < 0 || bytes > limit_.load() - used) {
      if (trace_) {
        const std::string text = refusal_text(bytes, what);
        trace_->write_log(text, refusal_caption());
        trace_->trace("memory", text);
      }
      return std::nullopt;
    }
    // A failed exchange reloads used and the limit is checked again, so two threads cannot both
    // take the last bytes.
    if (in_use_.compare_exchange_weak(used, used + bytes)) return MemoryCharge(this, bytes);
  }
}

std::string MemoryBudget::refusal_text(std::int64_t bytes, std::string_view what) const {
  return std::string(what) + sjis("に") + std::to_string(bytes) + sjis("バイトが要りますが、メモリの上限") +
         describe_bytes(limit()) + sjis("のうち") + describe_bytes(in_use()) +
         sjis("が使われています（上限は --memory-limit で変えられます）");
}

std::string MemoryBudget::refusal_caption() { return sjis("メモリの上限"); }

std::optional<MemoryCharge> charge_to(MemoryBudget* budget, std::int64_t bytes, std::string_view what) {
  if (!budget) return MemoryCharge();
  return budget->charge(bytes, what);
}

}  // namespace kobu::base

#pragma once
// What frames, pictures being decoded and sound buffers may hold together. Scripts and
// data files name the sizes (a frame's width and height, a picture header's, a sound
// file's length), so without a bound a script or a crafted file could make the program
// ask for more memory than the machine has. Every such block is charged here before it
// is allocated; a charge the budget cannot take is refused, and the refusal is traced in
// the error log with the budget's figures, so that a game maker sees why.
//
// Charges come from the main thread and from picture-loading threads at once.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kobu::base {

class Diagnostics;
class MemoryBudget;

inline constexpr std::int64_t kKiB = 1024;
inline constexpr std::int64_t kMiB = 1024 * kKiB;
inline constexpr std::int64_t kGiB = 1024 * kMiB;

// The budget when none is asked for: a quarter of the machine's memory, at most 1 GiB
// (a game of the 32-bit system never held more than its 2 GiB address space allowed,
// frames, sounds and the program together). `physical_bytes` 0 means unknown: 1 GiB.
std::int64_t default_memory_limit(std::int64_t physical_bytes);

// "512MiB", "1GiB", "1536KiB" or "1000000バイト" (CP932): whole units where they divide.
std::string describe_bytes(std::int64_t bytes);

// Bytes held against a budget while the charge lives; it gives them back when it goes.
// A default charge holds nothing and belongs to no budget.
class MemoryCharge {
 public:
  MemoryCharge() = default;
  MemoryCharge(MemoryCharge&& other) noexcept;
  MemoryCharge& operator=(MemoryCharge&& other) noexcept;
  MemoryCharge(const MemoryCharge&) = delete;
  MemoryCharge& operator=(const MemoryCharge&) = delete;
  ~MemoryCharge() { release(); }

  std::int64_t bytes() const { return bytes_; }
  // Gives everything back.
  void release();
  // Gives back all but `bytes` (a temporary part of a block that is no longer needed).
  void reduce_to(std::int64_t bytes);

 private:
  friend class MemoryBudget;
  MemoryCharge(MemoryBudget* budget, std::int64_t bytes) : budget_(budget), bytes_(bytes) {}
  MemoryBudget* budget_ = nullptr;
  std::int64_t bytes_ = 0;
};

class MemoryBudget {
 public:
  // `trace` (may be null) receives the log entry of every refusal.
  explicit MemoryBudget(std::int64_t limit, Diagnostics* trace = nullptr);
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  std::int64_t limit() const { return limit_.load(); }
  // A new limit; what is held already stays held, even above it.
  void set_limit(std::int64_t limit) { limit_.store(limit); }
  std::int64_t in_use() const { return in_use_.load(); }

  // A charge of `bytes` for `what` (CP932, say "フレーム（640×480、32ビット）"); nothing,
  // and a log entry that names the need and the budget, when the bytes do not fit in what
  // the limit leaves. Zero bytes always fit; a negative count never does.
  std::optional<MemoryCharge> charge(std::int64_t bytes, std::string_view what);

  // The log entry of a refusal, as charge writes it.
  std::string refusal_text(std::int64_t bytes, std::string_view what) const;
  static std::string refusal_caption();

 private:
  friend class MemoryCharge;
  void give_back(std::int64_t bytes) { in_use_.fetch_sub(bytes); }

  std::atomic<std::int64_t> limit_;
  std::atomic<std::int64_t> in_use_{0};
  Diagnostics* trace_;
};

// A charge to `budget` when there is one; an empty charge (unbounded) when it is null.
std::optional<MemoryCharge> charge_to(MemoryBudget* budget, std::int64_t bytes, std::string_view what);

}  // namespace kobu::base

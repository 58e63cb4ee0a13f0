/*
 * Copies memory front to back as a head, whole blocks and a tail; the pointers move on through
 * each stage, so the next one starts where the last stopped.
 */
#include "base/copy_block.h"

#include <cstdint>
#include <cstring>

namespace kobu::base {
namespace {

void copy_bytes(unsigned char*& d, const unsigned char*& s, std::size_t n) {
  while (n--) *d++ = *s++;
}

template <typename Unit, std::size_t kUnitsPerBlock>
void copy_aligned(unsigned char* d, const unsigned char* s, std::size_t count) {
  constexpr std::size_t kAlign = sizeof(Unit);
  constexpr std::size_t kBlock = sizeof(Unit) * kUnitsPerBlock;
  const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(d) % kAlign;
  // With 8-byte units, an address 5 past a boundary gives a head of 3; of 100 bytes 97 remain,
  // which make one 64-byte block and a tail of 33. A copy shorter than the head ends there.
  std::size_t head = misalignment ? kAlign - misalignment : 0;
  if (head > count) head = count;
  copy_bytes(d, s, head);
  count -= head;
  for (; count >= kBlock; count -= kBlock) {
    for (std::size_t i = 0; i < kUnitsPerBlock; ++i) {
      Unit unit;  // the source need not be aligned
      std::memcpy(&unit, s, sizeof unit);
      std::memcpy(d, &unit, sizeof unit);
      s += sizeof unit;
      d += sizeof unit;
    }
  }
  copy_bytes(d, s, count);
}

}  // namespace

void copy_block(void* destination, const void* source, std::size_t count, bool use_mmx) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  if (use_mmx) copy_aligned<std::uint64_t, 8>(d, s, count);
  else copy_aligned<std::uint32_t, 1>(d, s, count);
}

}  // namespace kobu::base

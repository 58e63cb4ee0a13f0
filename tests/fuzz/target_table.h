#pragma once
// Every fuzz target's entry function by name, from the list the build writes
// (fuzz_targets.inc, one KOBU_FUZZ_TARGET(name) a line).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kobu::fuzz {

#define KOBU_FUZZ_TARGET(name) int fuzz_##name(const std::uint8_t* data, std::size_t size);
#include "fuzz_targets.inc"
#undef KOBU_FUZZ_TARGET

struct Target {
  std::string_view name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

inline constexpr Target kTargets[] = {
#define KOBU_FUZZ_TARGET(name) {#name, &fuzz_##name},
#include "fuzz_targets.inc"
#undef KOBU_FUZZ_TARGET
};

inline const Target* find_target(std::string_view name) {
  for (const Target& t : kTargets)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace kobu::fuzz

#pragma once
// What every fuzz target's entry function shares. An entry `int fuzz_<name>(const
// std::uint8_t*, std::size_t)` takes one input, runs it through the parser it is for and
// returns 0; it is linked both into the target's libFuzzer program and into the replay
// test, so a kept input fails the ordinary test suite the same way it failed the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kobu::fuzz {

// A property the parser promises that the input broke: reported like a crash, so the
// fuzzer keeps the input and the replay test fails.
[[noreturn]] inline void broken_promise(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
  std::abort();
}

#define KOBU_FUZZ_EXPECT(condition) \
  ((condition) ? static_cast<void>(0) : ::kobu::fuzz::broken_promise(#condition, __FILE__, __LINE__))

// The input as bytes of a text (CP932 or ASCII, as the parser reads it).
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace kobu::fuzz

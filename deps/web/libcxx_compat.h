// Given to every source of the web build (-include): what the C++20 library of Emscripten
// 3.1.6 (an early libc++ 14) lacks and the runtime uses, from the compiler's own built-ins.
#pragma once
#ifdef __cplusplus
#include <bit>
#include <type_traits>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif

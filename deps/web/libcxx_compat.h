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
// Nor from_chars for floating-point values (only integers): strtof and strtod on a copy of
// the range, held to from_chars's own grammar (no leading space or '+', no hexadecimal
// prefix; the C locale is the only one the web has).
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#if !defined(__cpp_lib_to_chars)
namespace std {
template <class Real>
  requires(is_same_v<Real, float> || is_same_v<Real, double>)
inline from_chars_result from_chars(const char* first, const char* last, Real& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (p == last || *p == ' ' || *p == '+' || *p == '\t' || *p == '\n' || hex) return {first, errc::invalid_argument};
  const string text(first, last);
  char* end = nullptr;
  errno = 0;
  const Real parsed = is_same_v<Real, float> ? strtof(text.c_str(), &end) : strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, errc::result_out_of_range};
  value = parsed;
  return {stop, errc{}};
}
}  // namespace std
#endif
#endif

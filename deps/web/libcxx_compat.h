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
// Reading a float: libc++ 14 reads integers only. musl's strtof rounds correctly; what it
// takes beyond from_chars' syntax is held back (leading blanks and a plus sign are refused,
// "0x1" is the 0 before the x), and a value beyond a float's range, or a non-zero one that
// rounds to zero, is out of range.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#if _LIBCPP_VERSION < 15000
namespace std {
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
  if (first == last) return {first, errc::invalid_argument};
  string text(first, last);
  const size_t sign = text[0] == '-' ? 1 : 0;
  const unsigned char lead = static_cast<unsigned char>(text.c_str()[sign]);
  if (!(isdigit(lead) || lead == '.' || tolower(lead) == 'i' || tolower(lead) == 'n'))
    return {first, errc::invalid_argument};
  if (lead == '0' && tolower(static_cast<unsigned char>(text.c_str()[sign + 1])) == 'x') text.resize(sign + 1);
  char* end = nullptr;
  errno = 0;
  const float read = strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && (isinf(read) || read == 0.0f)) return {stop, errc::result_out_of_range};
  value = read;
  return {stop, errc{}};
}
}  // namespace std
#endif
#endif

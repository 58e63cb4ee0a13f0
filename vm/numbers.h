#pragma once
// Number conversions with the results games were written against (those of the 32-bit
// processor and its C library), without undefined behaviour.
#include <cstdint>
#include <string_view>

namespace kobu::vm {

// Toward zero (2.9 -> 2, -2.9 -> -2). NaN and values outside the 32-bit range give
// -2147483648, the processor's "integer indefinite" result that scripts have always seen.
std::int32_t real_to_integer(float value);
// Rounds to the nearest float; beyond the float range this gives an infinity, as the
// processor does, where a plain cast would be undefined.
float to_float(double value);
// atoi: leading white space, an optional sign, decimal digits; no digits give 0. Values
// beyond 32 bits are clamped to the 32-bit range, as that C library did.
std::int32_t parse_integer(std::string_view text);
// atof of the text (NUL-terminated copy), rounded to float.
float parse_real(std::string_view text);

}  // namespace kobu::vm

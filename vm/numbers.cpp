/*
 * Converts between reals, integers and text with a defined result for every input: each range
 * check comes before the cast that would otherwise be undefined. parse_real goes through to_float,
 * so parsed text and computed doubles round alike.
 */
#include "vm/numbers.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kobu::vm {

std::int32_t real_to_integer(float value) {
  // The negated test also catches NaN, for which both comparisons are false.
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

float to_float(double value) {
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
    // Halfway between FLT_MAX and the next power of two rounds away to infinity.
    const double halfway = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    const float magnitude = std::fabs(value) >= halfway ? std::numeric_limits<float>::infinity() : FLT_MAX;
    return std::signbit(value) ? -magnitude : magnitude;
  }
  return static_cast<float>(value);
}

std::int32_t parse_integer(std::string_view text) {
  std::size_t i = 0;
  auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamping at 2^31 in each round keeps v * 10 far inside 64 bits however many digits follow.
    // 2^31 itself is kept so that -2147483648 parses exactly.
    if (v > std::int64_t{INT32_MAX} + 1) v = std::int64_t{INT32_MAX} + 1;  // stays clamped
  }
  if (negative) return static_cast<std::int32_t>(-v);  // -2^31 at most
  return v > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(v);
}

float parse_real(std::string_view text) {
  const std::string copy(text);
  return to_float(std::strtod(copy.c_str(), nullptr));
}

}  // namespace kobu::vm

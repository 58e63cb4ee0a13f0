#pragma once
// The text of a value, as embedded in string constants.
#include <string>

#include "vm/value_pool.h"

namespace kobu::vm {

// "(null)", "(void)", "%d", "%f" (six decimals), the text up to its NUL, "(reg:%d)",
// "(lab:%d)", "(off:%d)"; nothing for aliases, the two never-produced types and kNoValue.
std::string format_value(const ValuePool& pool, ValueHandle value);
// With a field width: Integer, Real and String right-aligned in `width` columns, padded
// with blanks ("%*d", "%*f", "%*s"), or with '0' characters when the width is negative
// ("%0*d" etc. with -width; zeros follow a minus sign, and strings are zero-padded too);
// every other type gives nothing. Widths beyond the 2047 bytes a string constant can hold
// are taken as 2047, since nothing wider could be kept.
std::string format_value(const ValuePool& pool, ValueHandle value, std::int32_t width);

}  // namespace kobu::vm

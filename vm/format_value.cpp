/*
 * Turns a pool value into text by looking up its handle, switching on the type and sending numbers
 * through one snprintf helper. Strings bypass that helper: their bytes are copied from the pool
 * and, when a width is given, padded by hand. A handle the pool cannot find gives empty text.
 */
#include "vm/format_value.h"

#include <algorithm>
#include <cstdio>

#include "vm/limits.h"

namespace kobu::vm {
namespace {

template <typename... Args>
std::string printf_text(const char* format, Args... args) {
  // Long enough for any float in "%f" padded to the widest field.
  char buffer[kStringConstantLimit + 64];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  // snprintf returns the length it wanted, not what it wrote, so the count is capped at the buffer
  // less its NUL; an error (negative) gives empty text.
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1))) : std::string();
}

}  // namespace

std::string format_value(const ValuePool& pool, ValueHandle value) {
  const Value* v = pool.find(value);
  if (!v) return {};
  switch (v->type) {
    case ValueType::NeverUsed: return "(null)";
    case ValueType::Void: return "(void)";
    case ValueType::Integer: return printf_text("%d", v->integer());
    case ValueType::Real: return printf_text("%f", static_cast<double>(v->real()));
    case ValueType::String: return std::string(pool.string(value).text());
    case ValueType::VarRef: return printf_text("(reg:%d)", v->integer());
    case ValueType::Label: return printf_text("(lab:%d)", v->integer());
    case ValueType::LabelDiff: return printf_text("(off:%d)", v->integer());
    default: return {};
  }
}

std::string format_value(const ValuePool& pool, ValueHandle value, std::int32_t width) {
  const Value* v = pool.find(value);
  if (!v) return {};
  const bool zeros = width < 0;
  // Widened to 64 bits before negating, as the smallest 32-bit width has no positive counterpart.
  // -5 gives 5 columns of zeros, -5000 gives 2047.
  const int columns = static_cast<int>(std::min<std::int64_t>(
      zeros ? -static_cast<std::int64_t>(width) : width, kStringConstantLimit));
  switch (v->type) {
    case ValueType::Integer:
      return printf_text(zeros ? "%0*d" : "%*d", columns, v->integer());
    case ValueType::Real:
      return printf_text(zeros ? "%0*f" : "%*f", columns, static_cast<double>(v->real()));
    case ValueType::String: {
      // Padding is done here: the '0' flag is not defined for "%s" in every C library,
      // and the system pads strings with '0' characters.
      std::string text(pool.string(value).text());
      // "ab" at width -5 becomes "000ab"; text already wider stays whole.
      if (static_cast<int>(text.size()) < columns)
        text.insert(0, static_cast<std::size_t>(columns) - text.size(), zeros ? '0' : ' ');
      return text;
    }
    default:
      return {};
  }
}

}  // namespace kobu::vm

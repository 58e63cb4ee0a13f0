#include "vm/builtin_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/text/text_encoding.h"
#include "vm/machine.h"
#include "vm/numbers.h"
#include "vm/operators.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"

namespace kobu::vm {
namespace {

// A popped argument, released when the function is done with it. A missing value (an
// empty entry left by an exhausted pool, or a pop that has been reported) makes the
// function push an empty entry without a report of its own, as the operators do.
class Arg {
 public:
  Arg(Machine& m, ValueHandle h) : m_(m), h_(h) {}
  ~Arg() { value_release(m_, h_); }
  Arg(const Arg&) = delete;
  Arg& operator=(const Arg&) = delete;

  ValueHandle handle() const { return h_; }
  const Value* value() const { return m_.pool().find(h_); }
  bool missing() const { return value() == nullptr; }
  bool is(ValueType type) const {
    const Value* v = value();
    return v && v->type == type;
  }
  // The text of a String, up to its first NUL and within its length.
  std::string_view text() const { return m_.pool().text(h_); }

 private:
  Machine& m_;
  ValueHandle h_;
};

void report(ScriptContext& ctx, std::string_view name, const char* message_utf8) {
  script_error(ctx, name, platform::sjis(message_utf8));
}

void push_real(ScriptContext& ctx, double v) { push_new(ctx, Value::of_real(to_float(v))); }
void push_string(ScriptContext& ctx, std::string_view text) { push_value(ctx, make_string(ctx.machine(), text)); }

// Toward zero, like the processor's conversion: NaN and values outside the 32-bit range
// give -2147483648, its "integer indefinite" result.
std::int32_t double_to_integer(double v) {
  if (!(v >= -2147483648.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// --- Arithmetic and mathematics -----------------------------------------------------------

// 128: the absolute value of the most negative integer is itself, as on the processor.
void absolute(ScriptContext& ctx, std::int32_t) {
  const Arg a(ctx.machine(), ngetvar(ctx, true));
  const Value* v = a.value();
  if (!v) return push_value(ctx, kNoValue);
  if (v->type == ValueType::Integer)
    push_new(ctx, {ValueType::Integer, v->integer() < 0 ? 0u - v->payload : v->payload});
  else if (v->type == ValueType::Real)
    push_new(ctx, Value::of_real(std::fabs(v->real())));
  else
    report(ctx, "abs", "引数が数値ではありません");
}

// 129: a real that is not ordered against 0.0 (NaN) counts as 0.0.
void sign(ScriptContext& ctx, std::int32_t) {
  const Arg a(ctx.machine(), ngetvar(ctx, true));
  const Value* v = a.value();
  if (!v) return push_value(ctx, kNoValue);
  if (v->type == ValueType::Integer) {
    const std::int32_t n = v->integer();
    push_integer(ctx, n > 0 ? 1 : n < 0 ? -1 : 0);
  } else if (v->type == ValueType::Real) {
    const float x = v->real();
    push_new(ctx, Value::of_real(x > 0.0f ? 1.0f : x < 0.0f ? -1.0f : 0.0f));
  } else {
    report(ctx, "sgn", "引数が数値ではありません");
  }
}

// 130-139, 141-143 and 145: the result's entry is taken before the argument is popped, so
// with the pool exhausted the argument stays on the stack and an empty entry is pushed.
void math_function(ScriptContext& ctx, std::int32_t number) {
  Machine& m = ctx.machine();
  const ValueHandle result = alloc_value(m);
  if (result == kNoValue) return push_value(ctx, kNoValue);
  const double x = ngetreal(ctx);
  Value v;
  switch (number) {
    case 130: v = Value::of_integer(double_to_integer(std::ceil(x))); break;
    case 131: v = Value::of_integer(double_to_integer(std::floor(x))); break;
    case 132: v = Value::of_integer(double_to_integer(std::floor(x + 0.5))); break;  // halves round up
    case 133: v = Value::of_real(to_float(std::sqrt(x))); break;
    case 134: v = Value::of_real(to_float(std::sin(x))); break;
    case 135: v = Value::of_real(to_float(std::cos(x))); break;
    case 136: v = Value::of_real(to_float(std::tan(x))); break;
    case 137: v = Value::of_real(to_float(std::asin(x))); break;
    case 138: v = Value::of_real(to_float(std::acos(x))); break;
    case 139: v = Value::of_real(to_float(std::atan(x))); break;
    case 141: v = Value::of_real(to_float(std::exp(x))); break;
    case 142: v = Value::of_real(to_float(std::log(x))); break;
    // Pi as the single-precision constant the games were built with.
    case 143: v = Value::of_real(to_float(x * 3.1415927410125732)); break;
    default: v = Value::of_real(to_float(m.random().next() * x / 32768.0)); break;  // 145
  }
  m.pool()[result] = v;
  push_value(ctx, result);
}

void arc_tangent2(ScriptContext& ctx, std::int32_t) {
  const double x = ngetreal(ctx);
  const double y = ngetreal(ctx);
  push_real(ctx, std::atan2(y, x));
}

void power(ScriptContext& ctx, std::int32_t) {
  const double exponent = ngetreal(ctx);
  const double base = ngetreal(ctx);
  push_real(ctx, std::pow(base, exponent));
}

// 149: differences taken in 64 bits, so far-apart points cannot overflow.
void within(ScriptContext& ctx, std::int32_t) {
  const std::int64_t dy = ngetint(ctx), dx = ngetint(ctx);
  const std::int64_t y2 = ngetint(ctx), x2 = ngetint(ctx);
  const std::int64_t y1 = ngetint(ctx), x1 = ngetint(ctx);
  push_integer(ctx, std::llabs(x1 - x2) < dx && std::llabs(y1 - y2) < dy ? 1 : 0);
}

// --- Random numbers ---------------------------------------------------------------------

void seed_random(ScriptContext& ctx, std::int32_t) {
  ctx.machine().random().seed(static_cast<std::uint32_t>(ngetint(ctx)));
}

// 146: two successive numbers make one of 30 bits. A count of 0 or less gives 0 and draws
// nothing.
void random_integer(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const Arg a(m, ngetvar(ctx, true));
  const Value* v = a.value();
  if (!v) return push_value(ctx, kNoValue);
  if (v->type != ValueType::Integer) return report(ctx, "rnd", "引数が整数になっていません");
  const std::int32_t n = v->integer();
  if (n <= 0) return push_integer(ctx, 0);
  const std::int64_t r1 = m.random().next();
  const std::int64_t r2 = m.random().next();
  push_integer(ctx, static_cast<std::int32_t>((r1 * 32768 + r2) % n));
}

// --- Strings ----------------------------------------------------------------------------

// 147: any byte of the string's allocation, the terminating NUL and bytes after a NUL
// written by 148 included. An offset outside the allocation reads as 0, the end of the
// text, so a loop that reads until 0 stops there.
void byte_at(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::int32_t i = ngetint(ctx);
  const Arg s(m, ngetvar(ctx, true));
  if (s.missing()) return push_value(ctx, kNoValue);
  if (!s.is(ValueType::String)) return report(ctx, "asc", "引数が文字列になっていません");
  const ScriptString& str = m.pool().string(s.handle());
  if (!str.data || i < 0 || i >= str.length) return push_integer(ctx, 0);
  push_integer(ctx, static_cast<unsigned char>(str.data[static_cast<std::size_t>(i)]));
}

// 148: the string is changed in place; its length stays. A position outside the
// allocation (negative ones too) is reported as too short a string, and a slot that
// holds no string (an empty or missing one included) as no string to write to.
void write_byte(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::int32_t byte = ngetint(ctx);
  const std::int32_t position = ngetint(ctx);
  const ValueHandle* slot = slot_at(m, pop_slot_follow(ctx));
  const Value* v = slot ? m.pool().find(*slot) : nullptr;
  if (!v || v->type != ValueType::String) return report(ctx, "mid", "書き込みデータが文字列でないです");
  ScriptString& str = m.pool().string(*slot);
  if (!str.data || position < 0 || position >= str.length)
    return report(ctx, "mid", "書き込み文字列の長さが足りません");
  str.data[static_cast<std::size_t>(position)] = static_cast<char>(byte & 0xFF);
}

void text_length(ScriptContext& ctx, std::int32_t) {
  const Arg s(ctx.machine(), ngetvar(ctx, true));
  if (s.missing()) return push_value(ctx, kNoValue);
  if (!s.is(ValueType::String)) return report(ctx, "strlen", "引数が文字列になっていません");
  push_integer(ctx, static_cast<std::int32_t>(s.text().size()));
}

// 152 (left part) and 153 (right part).
void left_or_right(ScriptContext& ctx, std::int32_t number) {
  Machine& m = ctx.machine();
  const bool left = number == 152;
  const std::string_view name = left ? "lefts" : "rights";
  const Arg p(m, ngetvar(ctx, true));
  const Arg s(m, ngetvar(ctx, true));
  if (s.missing() || p.missing()) return push_value(ctx, kNoValue);
  if (!s.is(ValueType::String)) return report(ctx, name, "書き込みデータが文字列でないです");
  const std::string_view text = s.text();
  const auto length = static_cast<std::int64_t>(text.size());
  if (p.is(ValueType::Integer)) {
    // n >= 0: the first or last n bytes; n < 0: all but the last or first -n.
    const std::int64_t n = p.value()->integer();
    const auto k = static_cast<std::size_t>(n >= 0 ? std::min(n, length) : std::max<std::int64_t>(length + n, 0));
    return push_string(ctx, left ? text.substr(0, k) : text.substr(text.size() - k));
  }
  if (p.is(ValueType::String)) {
    const std::string_view pattern = p.text();
    const std::size_t at = text.find(pattern);
    if (at == std::string_view::npos) return push_integer(ctx, 0);
    return push_string(ctx, left ? text.substr(0, at) : text.substr(at + pattern.size()));
  }
  report(ctx, name, "位置指定パラメータが異常です");
}

// Where `pattern` first occurs in `text` starting on a character boundary, so that no
// match starts on the trail byte of a double-byte character; -1 when it does not occur.
// An empty pattern is found at 0.
std::int32_t find_on_boundary(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 0;
  for (std::size_t i = 0; i + pattern.size() <= text.size();) {
    if (text.compare(i, pattern.size(), pattern) == 0) return static_cast<std::int32_t>(i);
    i += platform::is_cp932_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return -1;
}

void find_text(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const Arg pattern(m, ngetvar(ctx, true));
  const Arg s(m, ngetvar(ctx, true));
  if (s.missing() || pattern.missing()) return push_value(ctx, kNoValue);
  if (!s.is(ValueType::String) || !pattern.is(ValueType::String))
    return report(ctx, "strstr", "比較データが文字列でないです");
  push_integer(ctx, find_on_boundary(s.text(), pattern.text()));
}

// 166: the bytes of [start, start + count) that lie inside the text. Past the end that is
// the rule that shortens count to L - start; a negative start is clipped the same way at
// the front, so nothing before the text is ever read.
void middle_part(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::int64_t count = ngetint(ctx);
  const std::int64_t start = ngetint(ctx);
  const Arg s(m, ngetvar(ctx, true));
  if (s.missing()) return push_value(ctx, kNoValue);
  if (!s.is(ValueType::String)) return report(ctx, "mids", "書き込みデータが文字列でないです");
  const std::string_view text = s.text();
  const auto length = static_cast<std::int64_t>(text.size());
  const std::int64_t end = std::min(start + count, length);
  const std::int64_t begin = std::max<std::int64_t>(start, 0);
  if (count < 0 || end <= begin) return push_string(ctx, {});
  push_string(ctx, text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

// --- Character codes and colours ----------------------------------------------------------

// 156: a code with a high byte is a double-byte character (high byte first).
void character(ScriptContext& ctx, std::int32_t) {
  const auto code = static_cast<std::uint32_t>(ngetint(ctx));
  char bytes[2] = {};
  std::size_t n = 0;
  if (code & 0xFF00) {
    bytes[n++] = static_cast<char>((code >> 8) & 0xFF);
    bytes[n++] = static_cast<char>(code & 0xFF);
  } else if (code != 0) {
    bytes[n++] = static_cast<char>(code & 0xFF);
  }
  push_string(ctx, {bytes, n});
}

void colour(ScriptContext& ctx, std::int32_t) {
  const std::int32_t b = std::clamp(ngetint(ctx), 0, 255);
  const std::int32_t g = std::clamp(ngetint(ctx), 0, 255);
  const std::int32_t r = std::clamp(ngetint(ctx), 0, 255);
  push_integer(ctx, r * 65536 + g * 256 + b);
}

void pop_integers(ScriptContext& ctx, int n) {
  for (int k = 0; k < n; ++k) ngetint(ctx);
}

void zero_of_three(ScriptContext& ctx, std::int32_t) {
  pop_integers(ctx, 3);
  push_integer(ctx, 0);
}
void ignore_six(ScriptContext& ctx, std::int32_t) { pop_integers(ctx, 6); }
void ignore_three(ScriptContext& ctx, std::int32_t) { pop_integers(ctx, 3); }

// 165: the index of the first element from `start` on that equals v. A negative start
// searches from the first element, which is where the elements "from start upwards" begin.
void array_find(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::int32_t start = ngetint(ctx);
  const Arg v(m, ngetvar(ctx, true));
  const Variable* array = m.variables().find(ngetbody(ctx));
  if (!array || array->dim1 <= 0) return push_integer(ctx, -2);
  const auto size = std::min<std::size_t>(static_cast<std::size_t>(array->dim1), array->slots.size());
  for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < size; ++i) {
    const ValueHandle element = array->slots[i];
    if (m.pool().in_use(element) && values_equal(m.pool(), element, v.handle()))
      return push_integer(ctx, static_cast<std::int32_t>(i));
  }
  push_integer(ctx, -1);
}

// --- Typed characters, the input method and fonts -------------------------------------------

void clear_chars(ScriptContext& ctx, std::int32_t) { ctx.machine().host_services().clear_chars(); }
void take_char(ScriptContext& ctx, std::int32_t) { push_integer(ctx, ctx.machine().host_services().take_char()); }

void ime_position(ScriptContext& ctx, std::int32_t) {
  const std::int32_t y = ngetint(ctx);
  const std::int32_t x = ngetint(ctx);
  ctx.machine().host_services().set_ime_position(x, y);
}
void ime_off(ScriptContext& ctx, std::int32_t) { ctx.machine().host_services().ime_off(); }
void ime_on(ScriptContext& ctx, std::int32_t) { ctx.machine().host_services().ime_on(); }

void font_dialog(ScriptContext& ctx, std::int32_t) { ctx.machine().host_services().font_dialog(); }

void auto_font_select(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const Arg s(m, ngetvar(ctx, true));
  if (s.missing()) return push_value(ctx, kNoValue);
  if (!s.is(ValueType::String)) return report(ctx, "autofontsel", "引数が文字列になっていません");
  push_integer(ctx, m.host_services().font_auto_select(s.text()) ? 1 : 0);
}

void font_name(ScriptContext& ctx, std::int32_t) { push_string(ctx, ctx.machine().host_services().font_face()); }

constexpr CommandEntry kBuiltinFunctions[] = {
    {128, "abs", &absolute},
    {129, "sgn", &sign},
    {130, "ceil", &math_function},
    {131, "floor", &math_function},
    {132, "round", &math_function},
    {133, "sqrt", &math_function},
    {134, "sin", &math_function},
    {135, "cos", &math_function},
    {136, "tan", &math_function},
    {137, "asin", &math_function},
    {138, "acos", &math_function},
    {139, "atan", &math_function},
    {140, "atan2", &arc_tangent2},
    {141, "exp", &math_function},
    {142, "log", &math_function},
    {143, "pimul", &math_function},
    {144, "srand", &seed_random},
    {145, "frnd", &math_function},
    {146, "rnd", &random_integer},
    {147, "asc", &byte_at},
    {148, "mid", &write_byte},
    {149, "within", &within},
    {150, "pow", &power},
    {151, "strlen", &text_length},
    {152, "lefts", &left_or_right},
    {153, "rights", &left_or_right},
    {154, "charclear", &clear_chars},
    {155, "charget", &take_char},
    {156, "chr", &character},
    {157, "imepos", &ime_position},
    {158, "imeoff", &ime_off},
    {159, "rgb", &colour},
    {160, "zero3", &zero_of_three},
    {161, "nop6", &ignore_six},
    {162, "nop3", &ignore_three},
    {163, "fontdialog", &font_dialog},
    {164, "strstr", &find_text},
    {165, "arrfind", &array_find},
    {166, "mids", &middle_part},
    {167, "autofontsel", &auto_font_select},
    {168, "imeon", &ime_on},
    {169, "fontname", &font_name},
};

}  // namespace

std::span<const CommandEntry> builtin_functions() { return kBuiltinFunctions; }

}  // namespace kobu::vm

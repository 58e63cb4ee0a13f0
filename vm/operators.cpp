/*
 * Applies one expression operator at a time to the values on top of the script's parameter stack.
 * Control enters at apply_operator, which picks a routine by number; most routines pop handles,
 * view them as Operand and push a new pool entry or report an error through script_error. Popped
 * entries belong to the routine until it releases them, and an Operand's text is read from its
 * entry, so release comes after the last use. The assigning operators write into a variable's slot
 * and push nothing. The four functions at the end offer comparison, sum and difference on handles
 * that stay with the caller.
 */
#include "vm/operators.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/text/text_encoding.h"
#include "vm/machine.h"
#include "vm/numbers.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"

namespace kobu::vm {
namespace {

// What an operator needs to know of a value: its type and payload, read in place, and where
// to find a string's text or an alias's target when the type has one. Lets ++ and --
// combine a value with the integer 1 without taking a pool entry.
struct Operand {
  Value value;
  // Null for a literal that has no pool entry; text() and alias() then give empty results instead
  // of looking up the handle.
  const ValuePool* pool = nullptr;
  ValueHandle handle = kNoValue;

  ValueType type() const { return value.type; }
  bool is_number() const { return value.type == ValueType::Integer || value.type == ValueType::Real; }
  // Double holds every 32-bit integer and every float exactly, so mixing the two types loses
  // nothing before the operation itself.
  double number() const {
    return value.type == ValueType::Integer ? static_cast<double>(value.integer())
                                            : static_cast<double>(value.real());
  }
  // The view points at the entry's own bytes, so it must not be used after the entry is released.
  std::string_view text() const {
    return pool && value.type == ValueType::String ? pool->string(handle).text() : std::string_view{};
  }
  SlotRef alias() const { return pool && value.type == ValueType::Alias ? pool->alias_target(handle) : SlotRef{}; }
};

// A handle for which the pool finds no value gives nullopt, which callers treat as a missing
// operand.
inline std::optional<Operand> operand_of(const ValuePool& pool, ValueHandle h) {
  const Value* v = pool.find(h);
  if (!v) return std::nullopt;
  return Operand{*v, &pool, h};
}

std::int32_t equal(const Operand& l, const Operand& r) {
  if (l.type() == ValueType::String && r.type() == ValueType::String) return l.text() == r.text() ? 1 : 0;
  if (l.type() == r.type()) {
    if (l.type() == ValueType::Alias) return l.alias() == r.alias() ? 1 : 0;
    // Two reals meet here too and are compared by their stored payload, not numerically.
    return l.value.payload == r.value.payload ? 1 : 0;
  }
  // Compared in double: integer 16777217 and real 16777216.0 differ here, though rounding the
  // integer to float would make them equal.
  if (l.is_number() && r.is_number()) return l.number() == r.number() ? 1 : 0;
  return 0;
}

// strcmp: unsigned bytes, a shorter text before a longer one it begins.
int compare_texts(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // An empty view may have a null data pointer, which memcmp must not be given even for zero
  // bytes.
  if (n > 0)
    if (const int c = std::memcmp(a.data(), b.data(), n); c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Tests whether the first operand exceeds the second. The -1 for a pair without an order is
// distinct from 0, so callers that negate the result must test for 0 rather than use logical not.
std::int32_t greater(ScriptContext& ctx, const Operand& b, const Operand& a) {
  if (b.type() == ValueType::Integer && a.type() == ValueType::Integer)
    return b.value.integer() > a.value.integer() ? 1 : 0;
  if (b.is_number() && a.is_number()) return b.number() > a.number() ? 1 : 0;
  if (b.type() == ValueType::String && a.type() == ValueType::String) return compare_texts(b.text(), a.text()) > 0 ? 1 : 0;
  script_warning(ctx, platform::sjis("比較演算エラー"),
                 sjis_printf("比較できない「モノ」を比較しました(%sと%s)", type_name(b.type()).c_str(),
                             type_name(a.type()).c_str()));
  return -1;
}

// When no entry can be had, kNoValue is passed on and nothing is written, so callers can push the
// result without a check.
ValueHandle new_value(Machine& m, Value v) {
  const ValueHandle h = alloc_value(m);
  if (h != kNoValue) m.pool()[h] = v;
  return h;
}

// Keeps the low 32 bits: 2147483647 + 1 is 2147483648 in 64 bits, whose pattern read as a signed
// 32-bit integer is -2147483648.
std::uint32_t wrap(std::int64_t v) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)); }

enum class Arith { Add, Subtract, Multiply };

// Numbers only: two integers wrap around in 32 bits, anything with a real is computed in
// double and rounded to float.
std::optional<Value> arithmetic(Arith op, const Operand& l, const Operand& r) {
  if (!l.is_number() || !r.is_number()) return std::nullopt;
  if (l.type() == ValueType::Integer && r.type() == ValueType::Integer) {
    // Widened first because signed 32-bit overflow is undefined in C++; even the largest product,
    // 2 to the power 62, fits in 64 bits.
    const std::int64_t a = l.value.integer(), b = r.value.integer();
    const std::int64_t v = op == Arith::Add ? a + b : op == Arith::Subtract ? a - b : a * b;
    return Value{ValueType::Integer, wrap(v)};
  }
  const double a = l.number(), b = r.number();
  const double v = op == Arith::Add ? a + b : op == Arith::Subtract ? a - b : a * b;
  return Value::of_real(to_float(v));
}

// Has three outcomes: a handle to the new value, kNoValue when the pair fits but memory or an
// entry ran out, and nullopt when the types do not go together. Only nullopt leaves the reporting
// to the caller.
std::optional<ValueHandle> add_operands(ScriptContext& ctx, const Operand& l, const Operand& r) {
  Machine& m = ctx.machine();
  if (const std::optional<Value> v = arithmetic(Arith::Add, l, r)) return new_value(m, *v);
  if (l.type() == ValueType::String && r.type() == ValueType::String) {
    const std::string_view lt = l.text(), rt = r.text();
    // Summed in 64 bits so that two long texts cannot overflow before the limit test. "ab" + "c"
    // needs 2 + 1 + 1 = 4 bytes, the last for the terminator.
    const std::int64_t needed = static_cast<std::int64_t>(lt.size()) + static_cast<std::int64_t>(rt.size()) + 1;
    char* data = needed <= INT32_MAX ? new (std::nothrow) char[static_cast<std::size_t>(needed)] : nullptr;
    if (!data) {
      script_error(ctx, platform::sjis("演算(+)エラー"),
                   sjis_printf("文字列が確保できません(長さ：%lld)", static_cast<long long>(needed)));
      return kNoValue;
    }
    if (!lt.empty()) std::memcpy(data, lt.data(), lt.size());
    if (!rt.empty()) std::memcpy(data + lt.size(), rt.data(), rt.size());
    data[needed - 1] = '\0';
    const ValueHandle h = alloc_value(m);
    if (h == kNoValue) {
      // The buffer has no owner until it is handed to the pool's string below, so it has to be
      // freed by hand here.
      delete[] data;
      return kNoValue;
    }
    m.pool()[h] = {ValueType::String, 0};
    m.pool().string(h).data.reset(data);
    // The stored length counts the terminator: 4 for "abc".
    m.pool().string(h).length = static_cast<std::int32_t>(needed);
    return h;
  }
  // Only this order is accepted; a label difference on the left falls through to nullopt.
  if (l.type() == ValueType::Label && r.type() == ValueType::LabelDiff)
    return new_value(m, {ValueType::Label, l.value.payload + r.value.payload});
  return std::nullopt;
}

std::optional<ValueHandle> subtract_operands(ScriptContext& ctx, const Operand& l, const Operand& r) {
  Machine& m = ctx.machine();
  if (const std::optional<Value> v = arithmetic(Arith::Subtract, l, r)) return new_value(m, *v);
  // The distance between two labels, the counterpart of the label sum: 100 - 40 gives a difference
  // of 60, and 40 + 60 leads back to 100.
  if (l.type() == ValueType::Label && r.type() == ValueType::Label)
    return new_value(m, {ValueType::LabelDiff, l.value.payload - r.value.payload});
  return std::nullopt;
}

std::string cannot_combine(const Operand& l, const Operand& r) {
  return sjis_printf("演算できない型です(%sと%s)", type_name(l.type()).c_str(), type_name(r.type()).c_str());
}

// The two operands of a binary operator, popped right first. Released when the operator is
// done with them.
class Operands {
 public:
  explicit Operands(ScriptContext& ctx) : m_(ctx.machine()) {
    // The right operand was pushed last and lies on top: for 7 - 2 the first pop gives 2, the
    // second 7. Swapping these calls would reverse every operator that depends on order.
    r_ = ngetvar(ctx, true);
    l_ = ngetvar(ctx, true);
  }
  // Runs when the operator's routine returns, after the result has been pushed, so string texts
  // stay readable while the result is built. Left goes before right, the order binary_operator in
  // plain_run.cpp also keeps.
  ~Operands() {
    value_release(m_, l_);
    value_release(m_, r_);
  }
  // A copy would release the same two entries a second time.
  Operands(const Operands&) = delete;
  Operands& operator=(const Operands&) = delete;

  ValueHandle l() const { return l_; }
  ValueHandle r() const { return r_; }
  // Both present: their views. A missing operand has already been reported by ngetvar (or
  // was an empty entry from an exhausted pool, after the pool box); the operator then
  // pushes an empty entry as its result instead of reporting again.
  bool get(Operand& l, Operand& r) const {
    // Both are looked up before either output is written, so a false return leaves l and r
    // untouched.
    const std::optional<Operand> lo = operand_of(m_.pool(), l_), ro = operand_of(m_.pool(), r_);
    if (!lo || !ro) return false;
    l = *lo;
    r = *ro;
    return true;
  }

 private:
  Machine& m_;
  ValueHandle l_ = kNoValue, r_ = kNoValue;
};

void integer_operator(ScriptContext& ctx, std::int32_t number) {
  Operands ops(ctx);
  Operand l, r;
  if (!ops.get(l, r)) return push_value(ctx, kNoValue);
  // Reals are not converted, so 2.0 is refused as well. After this error no result is pushed,
  // unlike the missing-operand case above.
  if (l.type() != ValueType::Integer || r.type() != ValueType::Integer) {
    const char* name = "";
    switch (number) {
      case 0x05: name = "演算(<<)エラー"; break;
      case 0x06: name = "演算(>>)エラー"; break;
      case 0x07: name = "演算(&&)エラー"; break;
      case 0x08: name = "演算(||)エラー"; break;
      case 0x10: name = "演算(&)エラー"; break;
      case 0x11: name = "演算(|)エラー"; break;
      default: name = "演算(^)エラー"; break;
    }
    return script_error(ctx, platform::sjis(name), cannot_combine(l, r));
  }
  const std::int32_t a = l.value.integer(), b = r.value.integer();
  // The left shift and the bitwise operators work on the unsigned payloads, so no signed overflow
  // arises; the right shift and the logical operators use the signed values.
  const std::uint32_t ua = l.value.payload, ub = r.value.payload;
  std::int32_t v = 0;
  switch (number) {
    // Only the low five bits of the count matter, as on the 32-bit processor.
    case 0x05: v = static_cast<std::int32_t>(ua << (ub & 31)); break;
    // The sign is kept: -8 >> 1 gives -4. A count of 33 shifts by 1.
    case 0x06: v = a >> (ub & 31); break;
    // Both sides were evaluated before the operator ran, so nothing is short-circuited here; the
    // result is 1 or 0.
    case 0x07: v = a != 0 && b != 0; break;
    case 0x08: v = a != 0 || b != 0; break;
    case 0x10: v = static_cast<std::int32_t>(ua & ub); break;
    case 0x11: v = static_cast<std::int32_t>(ua | ub); break;
    default: v = static_cast<std::int32_t>(ua ^ ub); break;
  }
  push_integer(ctx, v);
}

void comparison(ScriptContext& ctx, std::int32_t number) {
  Operands ops(ctx);
  Operand l, r;
  if (!ops.get(l, r)) return push_value(ctx, kNoValue);
  std::int32_t v = 0;
  switch (number) {
    case 0x00: v = equal(l, r); break;
    // A pair of unlike types, such as a string and an integer, counts as unequal and gives 1
    // without a warning.
    case 0x01: v = 1 - equal(l, r); break;
    // Computed as "right is not greater than left": for 5 >= 3, greater(3, 5) is 0 and the result
    // 1. A pair without an order gives -1, which becomes 0 here.
    case 0x03: v = greater(ctx, r, l) == 0 ? 1 : 0; break;  // >=
    case 0x04: v = greater(ctx, l, r) == 0 ? 1 : 0; break;  // <=
    // The result is pushed as it is, so a pair without an order leaves -1 on the stack for > and
    // <.
    case 0x0E: v = greater(ctx, l, r); break;               // >
    default: v = greater(ctx, r, l); break;                 // <
  }
  push_integer(ctx, v);
}

void add_subtract_multiply(ScriptContext& ctx, std::int32_t number) {
  Operands ops(ctx);
  Operand l, r;
  if (!ops.get(l, r)) return push_value(ctx, kNoValue);
  std::optional<ValueHandle> result;
  const char* name;
  if (number == 0x09) {
    result = add_operands(ctx, l, r);
    name = "演算(+)エラー";
  } else if (number == 0x0A) {
    result = subtract_operands(ctx, l, r);
    name = "演算(-)エラー";
  } else {
    // Multiplication has no string or label form, so anything but two numbers leaves result empty.
    if (const std::optional<Value> v = arithmetic(Arith::Multiply, l, r)) result = new_value(ctx.machine(), *v);
    name = "演算(*)エラー";
  }
  // Only an empty result is a type error. A kNoValue inside it was a failure to get memory or an
  // entry, and is pushed as an empty entry without a second report.
  if (!result) return script_error(ctx, platform::sjis(name), cannot_combine(l, r));
  push_value(ctx, *result);
}

// Pushes integer 0 after the report, so the rest of the expression still finds a result; real
// division gives an integer here too.
void divide_by_zero(ScriptContext& ctx, const char* name) {
  script_error(ctx, platform::sjis(name), platform::sjis("除数が０です"));
  push_integer(ctx, 0);
}

// Both operands are popped as floats, right first, so 7 / 2 gives 3.5. The quotient is always a
// real unless the divisor is 0.
void real_division(ScriptContext& ctx) {
  const float r = ngetreal(ctx);
  const float l = ngetreal(ctx);
  if (r == 0.0f) return divide_by_zero(ctx, "０除算エラー(\\)");
  push_new(ctx, Value::of_real(to_float(static_cast<double>(l) / static_cast<double>(r))));
}

void integer_division(ScriptContext& ctx) {
  const std::int32_t r = ngetint(ctx);
  const std::int32_t l = ngetint(ctx);
  if (r == 0) return divide_by_zero(ctx, "０除算エラー(\\)");
  // -2147483648 \ -1 wraps around to -2147483648, like every other integer overflow of
  // the machine, instead of faulting.
  if (l == INT32_MIN && r == -1) return push_integer(ctx, INT32_MIN);
  push_integer(ctx, l / r);
}

void remainder(ScriptContext& ctx) {
  Operands ops(ctx);
  Operand l, r;
  if (!ops.get(l, r)) return push_value(ctx, kNoValue);
  if (!l.is_number() || !r.is_number())
    return script_error(ctx, platform::sjis("演算(%)エラー"), cannot_combine(l, r));
  if (l.type() == ValueType::Integer && r.type() == ValueType::Integer) {
    const std::int32_t a = l.value.integer(), b = r.value.integer();
    // An integer remainder by 0 is reported like the integer quotient by 0 and gives 0;
    // -2147483648 % -1 is 0, its true value.
    if (b == 0) return divide_by_zero(ctx, "０除算エラー(%)");
    // Answered without dividing, because INT32_MIN % -1 is undefined in C++ and can fault on the
    // processor.
    if (b == -1) return push_integer(ctx, 0);
    // The sign follows the left operand: -7 % 3 gives -1. The fmod below behaves the same way:
    // -7.5 % 2 gives -1.5.
    return push_integer(ctx, a % b);
  }
  push_new(ctx, Value::of_real(to_float(std::fmod(l.number(), r.number()))));
}

// The result gets its own entry while the operand is still held, and the operand is released on
// every path. Integers are negated unsigned, so -2147483648 stays itself. A type error pushes
// nothing.
void unary_minus(ScriptContext& ctx) {
  Machine& m = ctx.machine();
  const ValueHandle h = ngetvar(ctx, true);
  const std::optional<Operand> o = operand_of(m.pool(), h);
  if (!o) push_value(ctx, kNoValue);
  else if (o->type() == ValueType::Integer) push_new(ctx, {ValueType::Integer, 0u - o->value.payload});
  else if (o->type() == ValueType::Real) push_new(ctx, Value::of_real(-o->value.real()));
  else script_error(ctx, platform::sjis("演算(minus)エラー"), platform::sjis("演算できない型です"));
  value_release(m, h);
}

// Discards whatever the statement left above the frame base, so the next one starts level. Values
// below the base belong to outer frames and are not touched. The count only selects the warning
// and is taken before the loop empties the frame.
void end_of_statement(ScriptContext& ctx) {
  const std::int32_t d = ctx.frame_values();
  if (d > 1)
    script_warning(ctx, platform::sjis("警告"), platform::sjis("文中でパラメータがスタック中に２個以上残りました"));
  else if (d == 1)
    script_warning(ctx, platform::sjis("警告"), platform::sjis("帰り値を代入していません"));
  while (ctx.top > ctx.frame_base()) value_release(ctx.machine(), *pop_raw(ctx));
}

void assignment(ScriptContext& ctx) {
  Machine& m = ctx.machine();
  // The value lies above its target on the stack, so it is popped first. Its entry is not copied
  // again: it moves into the slot, or is released here when there is no slot.
  const ValueHandle v = ngetvar(ctx, true);
  const SlotRef target = pop_slot_follow(ctx);
  ValueHandle* slot = slot_at(m, target);
  if (!slot) {
    value_release(m, v);
    return script_error(ctx, platform::sjis("代入エラー"), platform::sjis("代入先が変数になっていません"));
  }
  // The old value's entry must go back before the handle is overwritten, since the slot holds the
  // handle used to release it.
  m.pool().release(*slot);
  *slot = v;
}

// +=, -=, ++ and --: the slot's value combined with `right` replaces it. Nothing happens
// for a missing or empty slot.
void combine_in_place(ScriptContext& ctx, const SlotRef& target, const Operand& right, bool add, const char* name) {
  Machine& m = ctx.machine();
  const ValueHandle* slot = slot_at(m, target);
  if (!slot) return;
  // Copies the type and payload, but a string's text is still read through the slot's handle. The
  // old value therefore stays in the slot until the result has been built.
  const std::optional<Operand> old = operand_of(m.pool(), *slot);
  if (!old) return;
  const std::optional<ValueHandle> result = add ? add_operands(ctx, *old, right) : subtract_operands(ctx, *old, right);
  if (!result) return script_error(ctx, platform::sjis(name), platform::sjis("演算できない型です"));
  // A result without a pool entry (the box has been shown) leaves the old value in place.
  ValueHandle* now = slot_at(m, target);
  if (*result == kNoValue) return;
  // The slot is looked up again after the calculation rather than trusting the earlier pointer. If
  // it is gone, the result has no owner and its entry is given back.
  if (!now) return value_release(m, *result);
  m.pool().release(*now);
  *now = *result;
}

// With strings on both sides += appends: "ab" += "c" leaves "abc" in the slot. A missing right
// value changes nothing.
void compound_assignment(ScriptContext& ctx, bool add) {
  Machine& m = ctx.machine();
  const ValueHandle v = ngetvar(ctx, true);
  const SlotRef target = pop_slot_follow(ctx);
  if (const std::optional<Operand> right = operand_of(m.pool(), v))
    combine_in_place(ctx, target, *right, add, add ? "演算(+=)エラー" : "演算(-=)エラー");
  // Released only now, because the right operand's text is read through this handle during the
  // combination.
  value_release(m, v);
}

// Pushes nothing, so the old or new value cannot be used by an enclosing expression. A real steps
// by one as well: 1.5 becomes 2.5.
void step(ScriptContext& ctx, bool up) {
  const SlotRef target = pop_slot_follow(ctx);
  const Operand one{Value::of_integer(1)};
  combine_in_place(ctx, target, one, up, up ? "演算(++)エラー" : "演算(--)エラー");
}

}  // namespace

// A missing value equals nothing, not even another missing one.
std::int32_t values_equal(const ValuePool& pool, ValueHandle l, ValueHandle r) {
  const std::optional<Operand> lo = operand_of(pool, l), ro = operand_of(pool, r);
  return lo && ro ? equal(*lo, *ro) : 0;
}

std::int32_t value_greater(ScriptContext& ctx, ValueHandle b, ValueHandle a) {
  const ValuePool& pool = ctx.machine().pool();
  const std::optional<Operand> bo = operand_of(pool, b), ao = operand_of(pool, a);
  // A missing value gives -1 without the warning that a pair of unlike types shows.
  if (!bo || !ao) return -1;
  return greater(ctx, *bo, *ao);
}

std::optional<ValueHandle> add_values(ScriptContext& ctx, ValueHandle l, ValueHandle r) {
  const ValuePool& pool = ctx.machine().pool();
  const std::optional<Operand> lo = operand_of(pool, l), ro = operand_of(pool, r);
  // Missing values are answered like types that do not combine, without a report of their own.
  // Both input handles remain the caller's to release.
  if (!lo || !ro) return std::nullopt;
  return add_operands(ctx, *lo, *ro);
}

std::optional<ValueHandle> subtract_values(ScriptContext& ctx, ValueHandle l, ValueHandle r) {
  const ValuePool& pool = ctx.machine().pool();
  const std::optional<Operand> lo = operand_of(pool, l), ro = operand_of(pool, r);
  if (!lo || !ro) return std::nullopt;
  return subtract_operands(ctx, *lo, *ro);
}

// run_plain carries out the integer cases of many of these operators itself, so a change to an
// integer result here needs the same change in integer_result in plain_run.cpp.
void apply_operator(ScriptContext& ctx, std::int32_t number) {
  switch (number) {
    case 0x00:  // ==
    case 0x01:  // !=
    case 0x03:  // >=
    case 0x04:  // <=
    case 0x0E:  // >
    case 0x0F:  // <
      return comparison(ctx, number);
    case 0x05:  // <<
    case 0x06:  // >>
    case 0x07:  // &&
    case 0x08:  // ||
    case 0x10:  // &
    case 0x11:  // |
    case 0x12:  // ^
      return integer_operator(ctx, number);
    case 0x09:  // +
    case 0x0A:  // -
    case 0x0B:  // *
      return add_subtract_multiply(ctx, number);
    case 0x0C: return real_division(ctx);     // /
    case 0x0D: return remainder(ctx);         // %
    case 0x15: return end_of_statement(ctx);
    case 0x17: return assignment(ctx);        // =
    case 0x18: return unary_minus(ctx);
    case 0x19: return compound_assignment(ctx, true);   // +=
    case 0x1A: return compound_assignment(ctx, false);  // -=
    case 0x1B: return step(ctx, true);                  // ++
    case 0x1C: return step(ctx, false);                 // --
    case 0x1D: return integer_division(ctx);            // '\'
    // 0x02 has no operator in the language; like 0x13, 0x14 and 0x16 it pops and pushes
    // nothing, so code that contains it runs on as it always did.
    case 0x02:
    case 0x13:
    case 0x14:
    case 0x16:
      return;
    // An unknown number is reported with the stack left as it was.
    default:
      return script_error(ctx, platform::sjis("演算エラー"), platform::sjis("不明な演算子です"));
  }
}

}  // namespace kobu::vm

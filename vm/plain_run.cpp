#include "vm/plain_run.h"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "vm/limits.h"
#include "vm/machine.h"
#include "vm/script_context.h"

namespace kobu::vm {
namespace {

#define KOBU_INLINE inline __attribute__((always_inline))

// The task's stack, the pool's arrays and the variable tables, held in locals
// for the length of a run: none of them is re-made by a plain instruction, and
// nothing else reads the stack top or the free chain's head while the run goes
// on.
class PlainRun {
 public:
  PlainRun(ScriptContext& ctx, Machine& m)
      : ctx_(ctx),
        pool_(m.pool().arrays()),
        variables_(m.variables()),
        globals_(m.globals()),
        stack_(ctx.stack.data()),
        top_(ctx.top),
        head_(pool_.head),
        pool_object_(m.pool()) {}
  ~PlainRun() {
    ctx_.top = top_;
    pool_object_.set_head(head_);
  }

  KOBU_INLINE bool room(std::int32_t pushes) const { return top_ + pushes <= kStackSize; }
  KOBU_INLINE bool entry_free() const { return head_ >= 0; }
  KOBU_INLINE std::int32_t top() const { return top_; }

  // alloc_value when an entry is known to be free.
  KOBU_INLINE ValueHandle take(Value v) {
    const std::int32_t k = head_;
    ValuePool::Entry& e = pool_.entries[k];
    head_ = e.next;
    e.in_use = 1;
    e.value = v;
    return k;
  }
  // value_release of an entry known to be in use.
  KOBU_INLINE void give_back(ValueHandle h) {
    ValuePool::Entry& e = pool_.entries[h];
    if (e.string_reached) [[unlikely]] {
      pool_.strings[h].data.reset();
      pool_.strings[h].length = 0;
      e.string_reached = 0;
    }
    e.in_use = 0;
    e.next = head_;
    head_ = h;
  }

  KOBU_INLINE void push(Value v) {
    stack_[top_++] = take(v);
    ++fresh_;
  }
  // The entry `depth` places below the top (0 = topmost) when it holds a value.
  KOBU_INLINE Value* at(std::int32_t depth, ValueHandle& h) const {
    if (depth < fresh_) {
      h = stack_[top_ - 1 - depth];
      return &pool_.entries[h].value;
    }
    h = top_ > depth ? stack_[top_ - 1 - depth] : kNoValue;
    return value_in(h);
  }
  KOBU_INLINE void pop(std::int32_t n) {
    for (std::int32_t k = 0; k < n; ++k) stack_[--top_] = kNoValue;
    fresh_ = fresh_ > n ? fresh_ - n : 0;
  }
  KOBU_INLINE Value* value_in(ValueHandle h) const {
    if (static_cast<std::uint32_t>(h) >= static_cast<std::uint32_t>(pool_.size)) return nullptr;
    ValuePool::Entry& e = pool_.entries[h];
    return e.in_use ? &e.value : nullptr;
  }

  // The slot of scalar variable `id` as both ngetvar and pop_slot find it
  // (local, else global); nullptr for an unknown id or an array. Kept for the
  // run: no plain instruction creates, frees or re-dimensions a variable.
  KOBU_INLINE ValueHandle* scalar_slot(std::int32_t id) {
    Found& f = found_[static_cast<std::uint32_t>(id) % found_.size()];
    if (f.id == id) return f.slot;
    std::int32_t k = ctx_.locals.lookup(id);
    if (k < 0) k = globals_.lookup(id);
    Variable* v = variables_.find(k);
    f.id = id;
    f.slot = !v || v->dim1 != 0 || v->slots.empty() ? nullptr : v->slots.data();
    return f.slot;
  }
  // What ngetvar (follow set) gives for entry `v` when that is an integer: the
  // Integer itself, or a reference to a scalar holding one. ngetvar copies the
  // variable's value into a reference's entry; writing Value::of_integer(out)
  // into `v` does the same for both.
  KOBU_INLINE bool integer(const Value& v, std::int32_t& out) {
    if (v.type == ValueType::Integer) {
      out = v.integer();
      return true;
    }
    if (v.type != ValueType::VarRef) return false;
    const ValueHandle* slot = scalar_slot(v.integer());
    if (!slot) return false;
    const Value* held = value_in(*slot);
    if (!held || held->type != ValueType::Integer) return false;
    out = held->integer();
    return true;
  }
  // The scalar slot a reference entry names, as pop_slot_follow finds it, when
  // it holds no alias.
  KOBU_INLINE ValueHandle* target(const Value& v) {
    if (v.type != ValueType::VarRef) return nullptr;
    ValueHandle* slot = scalar_slot(v.integer());
    if (!slot) return nullptr;
    const Value* held = value_in(*slot);
    return held && held->type == ValueType::Alias ? nullptr : slot;
  }

 private:
  ScriptContext& ctx_;
  const ValuePool::Arrays pool_;
  VariableStore& variables_;
  const VariableTable& globals_;
  ValueHandle* const stack_;
  std::int32_t top_;
  // How many of the topmost entries this run pushed: each holds an entry in use, which
  // needs no checking when it is read.
  std::int32_t fresh_ = 0;
  // The head of the free chain (element 0 of the free list), stored back when
  // the run ends: every entry taken or given back goes through it, one after
  // the other.
  std::int32_t head_;
  ValuePool& pool_object_;
  // The variables found in this run, by id (an id no variable can have marks a
  // place unused).
  struct Found {
    std::int32_t id = INT32_MIN;
    ValueHandle* slot = nullptr;
  };
  std::array<Found, 8> found_{};
};

// Integer results of the binary operators whose integer case cannot fail; false
// for a remainder by 0 (reported by the general routine).
template <std::uint8_t kOpcode>
KOBU_INLINE bool integer_result(std::int32_t a, std::int32_t b, std::int32_t& v) {
  const auto ua = static_cast<std::uint32_t>(a), ub = static_cast<std::uint32_t>(b);
  if constexpr (kOpcode == 0x80)
    v = a == b;
  else if constexpr (kOpcode == 0x81)
    v = a != b;
  else if constexpr (kOpcode == 0x83)
    v = a >= b;
  else if constexpr (kOpcode == 0x84)
    v = a <= b;
  else if constexpr (kOpcode == 0x85)
    v = static_cast<std::int32_t>(ua << (ub & 31));  // five bits count
  else if constexpr (kOpcode == 0x86)
    v = a >> (ub & 31);
  else if constexpr (kOpcode == 0x87)
    v = a != 0 && b != 0;
  else if constexpr (kOpcode == 0x88)
    v = a != 0 || b != 0;
  else if constexpr (kOpcode == 0x89)
    v = static_cast<std::int32_t>(ua + ub);
  else if constexpr (kOpcode == 0x8A)
    v = static_cast<std::int32_t>(ua - ub);
  else if constexpr (kOpcode == 0x8B)
    v = static_cast<std::int32_t>(ua * ub);
  else if constexpr (kOpcode == 0x8D) {
    if (b == 0) return false;
    v = b == -1 ? 0 : a % b;
  } else if constexpr (kOpcode == 0x8E)
    v = a > b;
  else if constexpr (kOpcode == 0x8F)
    v = a < b;
  else if constexpr (kOpcode == 0x90)
    v = static_cast<std::int32_t>(ua & ub);
  else if constexpr (kOpcode == 0x91)
    v = static_cast<std::int32_t>(ua | ub);
  else
    v = static_cast<std::int32_t>(ua ^ ub);
  return true;
}

// A binary operator on two integers: R and L popped (references receive their
// copies), the result's entry taken, L released, then R, the result pushed.
// False, with nothing changed, for anything else.
template <std::uint8_t kOpcode>
KOBU_INLINE bool binary_operator(PlainRun& run) {
  ValueHandle hr, hl;
  Value* r = run.at(0, hr);
  Value* l = run.at(1, hl);
  std::int32_t a, b, v;
  if (!r || !l || !run.integer(*r, b) || !run.integer(*l, a) || !integer_result<kOpcode>(a, b, v) || !run.entry_free())
    return false;
  *r = Value::of_integer(b);
  *l = Value::of_integer(a);
  run.pop(2);
  run.push(Value::of_integer(v));
  run.give_back(hl);
  run.give_back(hr);
  return true;
}

template <int kWidth>
KOBU_INLINE std::uint32_t operand_at(const std::uint8_t* p) {
  if constexpr (kWidth == 4 && std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else if constexpr (kWidth == 2 && std::endian::native == std::endian::little) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    std::uint32_t v = 0;
    for (int k = 0; k < kWidth; ++k) v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
    return v;
  }
}

enum Handler : std::uint8_t {
  kGeneral,
  kPushInteger4,
  kPushInteger2,
  kPushInteger1,
  kPushLabel4,
  kPushLabel2,
  kPushLabel1,
  kPushVarRef4,
  kPushVarRef2,
  kPushVarRef1,
  kPushVoid,
  kPushSmall,
  kOperator80,
  kOperator81,
  kOperator83,
  kOperator84,
  kOperator85,
  kOperator86,
  kOperator87,
  kOperator88,
  kOperator89,
  kOperator8A,
  kOperator8B,
  kOperator8D,
  kOperator8E,
  kOperator8F,
  kOperator90,
  kOperator91,
  kOperator92,
  kEndOfStatement,
  kAssign,
  kAddOrSubtractAssign,
  kStep,
  kJumpIfFalse,
  kReturn,
  kCall,
};

// The handler of each opcode; kGeneral for the ones left to the general
// decoding.
constexpr std::array<std::uint8_t, 256> make_handlers() {
  std::array<std::uint8_t, 256> t{};
  t[0x00] = kPushInteger4;
  t[0x10] = kPushInteger2;
  t[0x20] = kPushInteger1;
  t[0x03] = kPushLabel4;
  t[0x13] = kPushLabel2;
  t[0x23] = kPushLabel1;
  t[0x07] = kPushVarRef4;
  t[0x17] = kPushVarRef2;
  t[0x27] = kPushVarRef1;
  t[0x08] = kPushVoid;
  for (int k = 0xD0; k <= 0xD4; ++k) t[static_cast<std::size_t>(k)] = kPushSmall;
  t[0x80] = kOperator80;
  t[0x81] = kOperator81;
  t[0x83] = kOperator83;
  t[0x84] = kOperator84;
  t[0x85] = kOperator85;
  t[0x86] = kOperator86;
  t[0x87] = kOperator87;
  t[0x88] = kOperator88;
  t[0x89] = kOperator89;
  t[0x8A] = kOperator8A;
  t[0x8B] = kOperator8B;
  t[0x8D] = kOperator8D;
  t[0x8E] = kOperator8E;
  t[0x8F] = kOperator8F;
  t[0x90] = kOperator90;
  t[0x91] = kOperator91;
  t[0x92] = kOperator92;
  t[0x95] = kEndOfStatement;
  t[0x97] = kAssign;
  t[0x99] = t[0x9A] = kAddOrSubtractAssign;
  t[0x9B] = t[0x9C] = kStep;
  t[0xC1] = kJumpIfFalse;
  t[0xC3] = kReturn;
  t[0x06] = kCall;
  return t;
}
constexpr std::array<std::uint8_t, 256> kHandlers = make_handlers();

// The handlers' labels indexed by opcode.
std::array<const void*, 256> by_opcode(const void* const* by_handler) {
  std::array<const void*, 256> t{};
  for (std::size_t k = 0; k < t.size(); ++k) t[k] = by_handler[kHandlers[k]];
  return t;
}

// The loop, with the budget counted (kCounted) or unlimited and never looked at.
template <bool kCounted>
std::int32_t run_plain_loop(ScriptContext& ctx, std::int32_t p, bool jumps) {
  Machine& m = ctx.machine();
  const std::uint8_t* const bytes = ctx.code.bytes;
  const std::int32_t size = ctx.code.size;
  std::int64_t budget = kCounted ? m.instructions_left() : 0;
  PlainRun run(ctx, m);

  // Each handler ends by going straight on to the next instruction's handler,
  // while the position lies inside the image and the budget lasts.
  static const void* const kByHandler[] = {
      &&general,
      &&handle_PushInteger4,
      &&handle_PushInteger2,
      &&handle_PushInteger1,
      &&handle_PushLabel4,
      &&handle_PushLabel2,
      &&handle_PushLabel1,
      &&handle_PushVarRef4,
      &&handle_PushVarRef2,
      &&handle_PushVarRef1,
      &&handle_PushVoid,
      &&handle_PushSmall,
      &&handle_Operator80,
      &&handle_Operator81,
      &&handle_Operator83,
      &&handle_Operator84,
      &&handle_Operator85,
      &&handle_Operator86,
      &&handle_Operator87,
      &&handle_Operator88,
      &&handle_Operator89,
      &&handle_Operator8A,
      &&handle_Operator8B,
      &&handle_Operator8D,
      &&handle_Operator8E,
      &&handle_Operator8F,
      &&handle_Operator90,
      &&handle_Operator91,
      &&handle_Operator92,
      &&handle_EndOfStatement,
      &&handle_Assign,
      &&handle_AddOrSubtractAssign,
      &&handle_Step,
      &&handle_JumpIfFalse,
      &&handle_Return,
      &&handle_Call,
  };
  // The label of each opcode, looked up in one step.
  static const std::array<const void*, 256> kTargets = by_opcode(kByHandler);
  std::uint8_t opcode = 0;
#define KOBU_NEXT                                                                                                      \
  do {                                                                                                                 \
    if ((kCounted && --budget == 0) || static_cast<std::uint32_t>(p) >= static_cast<std::uint32_t>(size)) [[unlikely]] \
      goto general;                                                                                                    \
    opcode = bytes[p];                                                                                                 \
    goto* kTargets[opcode];                                                                                            \
  } while (0)
  // The same where the next position is known to lie inside the image.
#define KOBU_NEXT_INSIDE                        \
  do {                                          \
    if (kCounted && --budget == 0) [[unlikely]] \
      goto general;                             \
    opcode = bytes[p];                          \
    goto* kTargets[opcode];                     \
  } while (0)
  // A push of kWidth operand bytes, followed by another instruction: one that ends the
  // image is left to the general decoding, which then runs off the end.
#define KOBU_PUSH(kWidth, type)                                                   \
  if (size - p - 1 <= (kWidth) || !run.room(1) || !run.entry_free()) [[unlikely]] \
    goto general;                                                                 \
  run.push(Value{type, operand_at<kWidth>(bytes + p + 1)});                       \
  p += 1 + (kWidth);                                                              \
  KOBU_NEXT_INSIDE

  if (!bytes || static_cast<std::uint32_t>(p) >= static_cast<std::uint32_t>(size) || (kCounted && budget == 0))
      [[unlikely]]
    goto general;
  // The first instruction is counted like every later one: KOBU_NEXT counts the
  // one just done before going on.
  ++budget;
  KOBU_NEXT;
  {
  handle_PushInteger4:
    KOBU_PUSH(4, ValueType::Integer);
  handle_PushInteger2:
    KOBU_PUSH(2, ValueType::Integer);
  handle_PushInteger1:
    KOBU_PUSH(1, ValueType::Integer);
  handle_PushLabel4:
    KOBU_PUSH(4, ValueType::Label);
  handle_PushLabel2:
    KOBU_PUSH(2, ValueType::Label);
  handle_PushLabel1:
    KOBU_PUSH(1, ValueType::Label);
  handle_PushVarRef4:
    KOBU_PUSH(4, ValueType::VarRef);
  handle_PushVarRef2:
    KOBU_PUSH(2, ValueType::VarRef);
  handle_PushVarRef1:
    KOBU_PUSH(1, ValueType::VarRef);
  handle_PushVoid:
    KOBU_PUSH(0, ValueType::Void);
  handle_PushSmall:
    if (!run.room(1) || !run.entry_free()) [[unlikely]]
      goto general;
    run.push(Value::of_integer(opcode - 0xD0));
    p += 1;
    KOBU_NEXT;

    // A binary operator on integers, opcode 0x<code>.
#define KOBU_OPERATOR(code)                                                               \
  handle_Operator##code : if (!binary_operator<0x##code>(run)) [[unlikely]] goto general; \
  p += 1;                                                                                 \
  KOBU_NEXT
    KOBU_OPERATOR(80);
    KOBU_OPERATOR(81);
    KOBU_OPERATOR(83);
    KOBU_OPERATOR(84);
    KOBU_OPERATOR(85);
    KOBU_OPERATOR(86);
    KOBU_OPERATOR(87);
    KOBU_OPERATOR(88);
    KOBU_OPERATOR(89);
    KOBU_OPERATOR(8A);
    KOBU_OPERATOR(8B);
    KOBU_OPERATOR(8D);
    KOBU_OPERATOR(8E);
    KOBU_OPERATOR(8F);
    KOBU_OPERATOR(90);
    KOBU_OPERATOR(91);
    KOBU_OPERATOR(92);
#undef KOBU_OPERATOR

  handle_EndOfStatement:  // end of statement: plain when the statement left nothing
    if (run.top() != ctx.frame_base()) [[unlikely]]
      goto general;
    p += 1;
    KOBU_NEXT;

  handle_Assign : {
    // x = v: the value popped (a reference's entry receiving the copy), the
    // target's reference released, the old value released, the value stored.
    ValueHandle hv, ht;
    Value* v = run.at(0, hv);
    Value* t = run.at(1, ht);
    if (!v || !t) [[unlikely]]
      goto general;
    const Value* copied = nullptr;
    if (v->type == ValueType::VarRef) {
      const ValueHandle* from = run.scalar_slot(v->integer());
      copied = from ? run.value_in(*from) : nullptr;
      // Strings are copied with their bytes, aliases followed: the general
      // routine's.
      if (!copied || copied->type == ValueType::String || copied->type == ValueType::Alias) [[unlikely]]
        goto general;
    }
    ValueHandle* slot = run.target(*t);
    if (!slot) [[unlikely]]
      goto general;
    if (copied) *v = *copied;
    run.pop(2);
    run.give_back(ht);
    if (run.value_in(*slot)) run.give_back(*slot);
    *slot = hv;
    p += 1;
    KOBU_NEXT;
  }

  handle_AddOrSubtractAssign : {
    // x += v, x -= v: v popped, the reference released, the result's entry
    // taken (the reference's, so one is free), the old value released, v
    // released.
    ValueHandle hv, ht;
    Value* v = run.at(0, hv);
    Value* t = run.at(1, ht);
    std::int32_t b;
    if (!v || !t || !run.integer(*v, b)) [[unlikely]]
      goto general;
    ValueHandle* slot = run.target(*t);
    const Value* old = slot ? run.value_in(*slot) : nullptr;
    if (!old || old->type != ValueType::Integer) [[unlikely]]
      goto general;
    const auto a = static_cast<std::uint32_t>(old->integer()), ub = static_cast<std::uint32_t>(b);
    *v = Value::of_integer(b);
    run.pop(2);
    run.give_back(ht);
    const ValueHandle result = run.take(Value::of_integer(static_cast<std::int32_t>(opcode == 0x99 ? a + ub : a - ub)));
    run.give_back(*slot);
    *slot = result;
    run.give_back(hv);
    p += 1;
    KOBU_NEXT;
  }

  handle_Step : {
    // x++, x--: the reference released, the result's entry taken, the old value
    // released.
    ValueHandle ht;
    Value* t = run.at(0, ht);
    ValueHandle* slot = t ? run.target(*t) : nullptr;
    const Value* old = slot ? run.value_in(*slot) : nullptr;
    if (!old || old->type != ValueType::Integer) [[unlikely]]
      goto general;
    const auto a = static_cast<std::uint32_t>(old->integer());
    run.pop(1);
    run.give_back(ht);
    const ValueHandle result = run.take(Value::of_integer(static_cast<std::int32_t>(opcode == 0x9B ? a + 1 : a - 1)));
    run.give_back(*slot);
    *slot = result;
    p += 1;
    KOBU_NEXT;
  }

  handle_JumpIfFalse : {
    // Core statement 2 on an Integer condition and a Label at or after 0: both
    // popped and released, condition first; the jump taken when the condition
    // is 0.
    ValueHandle hc, hl;
    const Value* c = run.at(0, hc);
    const Value* l = run.at(1, hl);
    if (!jumps || !c || !l || c->type != ValueType::Integer || l->type != ValueType::Label || l->integer() < 0)
        [[unlikely]]
      goto general;
    p = c->integer() == 0 ? l->integer() : p + 1;
    run.pop(2);
    run.give_back(hc);
    run.give_back(hl);
    ctx.code.position = p;
    KOBU_NEXT;
  }

  handle_Return:  // core statement 17 with a return address to go back to
    if (!jumps || ctx.return_depth < 1) [[unlikely]]
      goto general;
    if (ctx.frame_count > 1) --ctx.frame_count;
    p = ctx.returns[static_cast<std::size_t>(--ctx.return_depth)];
    ctx.code.position = p;
    KOBU_NEXT;

  handle_Call : {
    // A subroutine call within the limits to a label inside the image.
    if (!jumps || size - p - 1 < 4 || ctx.return_depth >= kMaxReturnDepth || ctx.frame_count >= kMaxFrames) [[unlikely]]
      goto general;
    const auto to = static_cast<std::int32_t>(operand_at<4>(bytes + p + 1));
    if (to < 0 || to >= size) [[unlikely]]
      goto general;
    ctx.returns[static_cast<std::size_t>(ctx.return_depth++)] = p + 5;
    ctx.frames[static_cast<std::size_t>(ctx.frame_count++)] = run.top();
    ctx.code.position = p = to;
    KOBU_NEXT;
  }
  }
#undef KOBU_PUSH
#undef KOBU_NEXT
#undef KOBU_NEXT_INSIDE
general:
  if (kCounted) m.set_instruction_budget(budget);
  return p;
}

}  // namespace

std::int32_t run_plain(ScriptContext& ctx, std::int32_t p, bool jumps) {
  // Any negative budget is unlimited, as take_instruction treats it.
  return ctx.machine().instructions_left() < 0 ? run_plain_loop<false>(ctx, p, jumps)
                                               : run_plain_loop<true>(ctx, p, jumps);
}

}  // namespace kobu::vm

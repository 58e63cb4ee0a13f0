#pragma once
// The value pool's traffic for the three statements of machine_loops_bench's sum loop,
// two ways: the plain sequence of takes and releases in the interpreter's order, and the
// statement's final effect on the pool written at once (each touched entry's last value,
// chain link and use flag, and the chain's new head). Both leave the pool in the same
// state, which tests/vm/sum_round_pool_effects_test.cpp holds them to; bench/vm_bench.cpp
// measures what the second would save. The final effect needs the free chain's first few
// entries to exist; with fewer it runs the plain sequence, so an exhausted pool fails at
// the same take.
#include <cstdint>

#include "vm/value_pool.h"

namespace kobu::vm::sum_round {

// The handles the loop's two variables hold, and the loop label's code position.
struct Variables {
  ValueHandle s = kNoValue;
  ValueHandle i = kNoValue;
  std::int32_t label = 8;
};

inline constexpr std::int32_t kLimit = 10000;

// The values the statements compute.
inline std::int32_t rest_of(std::int32_t iv) { return iv * iv % 7; }
inline std::int32_t step_of(std::int32_t iv) { return iv + 1; }

// ---- The plain sequence. A statement returns false at a take the pool cannot serve (the
// entries taken so far stay taken, as when the machine stops there).

namespace detail {
inline bool take(ValuePool& pool, Value v, ValueHandle& out) {
  out = pool.allocate();
  if (out == kNoValue) return false;
  pool[out] = v;
  return true;
}
}  // namespace detail

// s = s + i * i % 7
inline bool plain_sum(ValuePool& pool, Variables& vars) {
  using detail::take;
  const std::int32_t sv = pool[vars.s].integer(), iv = pool[vars.i].integer();
  ValueHandle target, a, b, c, product, seven, rest, sum;
  if (!take(pool, Value::of(ValueType::VarRef, 0), target)) return false;
  if (!take(pool, Value::of(ValueType::VarRef, 0), a)) return false;
  if (!take(pool, Value::of(ValueType::VarRef, 1), b)) return false;
  if (!take(pool, Value::of(ValueType::VarRef, 1), c)) return false;
  pool[c] = pool[b] = Value::of_integer(iv);
  if (!take(pool, Value::of_integer(iv * iv), product)) return false;
  pool.release(b);
  pool.release(c);
  if (!take(pool, Value::of_integer(7), seven)) return false;
  if (!take(pool, Value::of_integer(rest_of(iv)), rest)) return false;
  pool.release(product);
  pool.release(seven);
  pool[a] = Value::of_integer(sv);
  if (!take(pool, Value::of_integer(sv + rest_of(iv)), sum)) return false;
  pool.release(a);
  pool.release(rest);
  pool.release(target);
  pool.release(vars.s);
  vars.s = sum;
  return true;
}

// i += 1
inline bool plain_step(ValuePool& pool, Variables& vars) {
  using detail::take;
  const std::int32_t iv = pool[vars.i].integer();
  ValueHandle ref, one, next;
  if (!take(pool, Value::of(ValueType::VarRef, 1), ref)) return false;
  if (!take(pool, Value::of_integer(1), one)) return false;
  pool.release(ref);
  if (!take(pool, Value::of_integer(step_of(iv)), next)) return false;
  pool.release(vars.i);
  vars.i = next;
  pool.release(one);
  return true;
}

// The loop's label, i >= 10000 and the jump when false: 1 or 0, or -1 when the pool ran out.
inline int plain_test(ValuePool& pool, const Variables& vars) {
  using detail::take;
  const std::int32_t iv = pool[vars.i].integer();
  ValueHandle label, left, limit, test;
  if (!take(pool, Value::of(ValueType::Label, vars.label), label)) return -1;
  if (!take(pool, Value::of_integer(iv), left)) return -1;
  if (!take(pool, Value::of_integer(kLimit), limit)) return -1;
  if (!take(pool, Value::of_integer(iv >= kLimit), test)) return -1;
  const int result = pool[test].integer();
  pool.release(left);
  pool.release(limit);
  pool.release(test);
  pool.release(label);
  return result;
}

// ---- The final effects. Each holds when the variables' entries are distinct and in use
// and the free chain has as many entries as the statement takes at its deepest.

namespace detail {
// The first `n` entries of the free chain, or false when it is shorter.
template <int n>
inline bool chain_prefix(const ValuePool::Arrays& p, ValueHandle (&out)[n]) {
  ValueHandle k = p.head;
  for (int j = 0; j < n; ++j) {
    if (k < 0) return false;
    out[j] = k;
    k = p.entries[k].next;
  }
  return true;
}
inline bool variables_hold(const ValuePool& pool, const Variables& vars) {
  return vars.s != vars.i && pool.in_use(vars.s) && pool.in_use(vars.i);
}
inline void set(ValuePool::Entry& e, Value v, ValueHandle next, std::uint8_t in_use) {
  e.value = v;
  e.next = next;
  e.in_use = in_use;
}
// A variable's old entry given back: as ValuePool::release for an entry known in use.
inline void release_variable(ValuePool::Arrays& p, ValueHandle h, ValueHandle next) {
  ValuePool::Entry& e = p.entries[h];
  if (e.string_reached) {
    p.strings[h].data.reset();
    p.strings[h].length = 0;
    e.string_reached = 0;
  }
  e.in_use = 0;
  e.next = next;
}
}  // namespace detail

// s = s + i * i % 7 on the chain h0 > h1 > h2 > h3 > h4: h3 ends in use holding the sum,
// the chain becomes s > h0 > h2 > h1 > h4 > (what followed h4).
inline bool final_sum(ValuePool& pool, Variables& vars) {
  ValuePool::Arrays p = pool.arrays();
  ValueHandle h[5];
  if (!detail::variables_hold(pool, vars) || !detail::chain_prefix(p, h)) return plain_sum(pool, vars);
  const std::int32_t sv = p.entries[vars.s].value.integer(), iv = p.entries[vars.i].value.integer();
  ValuePool::Entry* e = p.entries;
  detail::set(e[h[0]], Value::of(ValueType::VarRef, 0), h[2], 0);
  detail::set(e[h[1]], Value::of_integer(sv), h[4], 0);
  detail::set(e[h[2]], Value::of_integer(rest_of(iv)), h[1], 0);
  detail::set(e[h[3]], Value::of_integer(sv + rest_of(iv)), h[4], 1);
  e[h[4]].value = Value::of_integer(iv * iv);
  detail::release_variable(p, vars.s, h[0]);
  pool.set_head(vars.s);
  vars.s = h[3];
  return true;
}

// i += 1 on the chain g0 > g1: g0 ends in use holding the new i, the chain becomes
// g1 > i > (what followed g1).
inline bool final_step(ValuePool& pool, Variables& vars) {
  ValuePool::Arrays p = pool.arrays();
  ValueHandle g[2];
  if (!detail::variables_hold(pool, vars) || !detail::chain_prefix(p, g)) return plain_step(pool, vars);
  ValuePool::Entry* e = p.entries;
  const ValueHandle after = e[g[1]].next;
  const std::int32_t iv = e[vars.i].value.integer();
  detail::set(e[g[0]], Value::of_integer(step_of(iv)), after, 1);
  detail::set(e[g[1]], Value::of_integer(1), vars.i, 0);
  detail::release_variable(p, vars.i, after);
  pool.set_head(g[1]);
  vars.i = g[0];
  return true;
}

// The test on the chain f0 > f1 > f2 > f3: the chain becomes f0 > f3 > f2 > f1 >
// (what followed f3).
inline int final_test(ValuePool& pool, const Variables& vars) {
  ValuePool::Arrays p = pool.arrays();
  ValueHandle f[4];
  if (!detail::variables_hold(pool, vars) || !detail::chain_prefix(p, f)) return plain_test(pool, vars);
  ValuePool::Entry* e = p.entries;
  const ValueHandle after = e[f[3]].next;
  const std::int32_t iv = e[vars.i].value.integer();
  const int result = iv >= kLimit;
  detail::set(e[f[0]], Value::of(ValueType::Label, vars.label), f[3], 0);
  detail::set(e[f[1]], Value::of_integer(iv), after, 0);
  detail::set(e[f[2]], Value::of_integer(kLimit), f[1], 0);
  detail::set(e[f[3]], Value::of_integer(result), f[2], 0);
  return result;
}

// A whole round (the three statements, as one decoded loop body) on the chain
// h0 > h1 > h2 > h3 > h4: h3 ends in use holding the sum and the old s holding the new i;
// the chain becomes h0 > h1 > h2 > (the old i) > h4 > (what followed h4). The test's
// result, or -1 when the pool ran out.
inline int plain_round(ValuePool& pool, Variables& vars) {
  if (!plain_sum(pool, vars) || !plain_step(pool, vars)) return -1;
  return plain_test(pool, vars);
}
inline int final_round(ValuePool& pool, Variables& vars) {
  ValuePool::Arrays p = pool.arrays();
  ValueHandle h[5];
  if (!detail::variables_hold(pool, vars) || !detail::chain_prefix(p, h)) return plain_round(pool, vars);
  ValuePool::Entry* e = p.entries;
  const std::int32_t sv = e[vars.s].value.integer(), iv = e[vars.i].value.integer();
  const std::int32_t next_i = step_of(iv);
  const int result = next_i >= kLimit;
  detail::set(e[h[0]], Value::of(ValueType::Label, vars.label), h[1], 0);
  detail::set(e[h[1]], Value::of_integer(result), h[2], 0);
  detail::set(e[h[2]], Value::of_integer(kLimit), vars.i, 0);
  detail::set(e[h[3]], Value::of_integer(sv + rest_of(iv)), h[4], 1);
  e[h[4]].value = Value::of_integer(iv * iv);
  detail::release_variable(p, vars.i, h[4]);
  e[vars.i].value = Value::of_integer(next_i);
  detail::release_variable(p, vars.s, h[2]);
  detail::set(e[vars.s], Value::of_integer(next_i), h[2], 1);
  pool.set_head(h[0]);
  vars.i = vars.s;
  vars.s = h[3];
  return result;
}

// Up to `n` rounds, fewer when the test ends the loop or the pool runs out: the last
// test's result, or -1. The final-effect form keeps the chain's first five entries in
// registers from round to round (after a round they are h0, h1, h2, the old i and h4,
// and the loop touches nothing else), so it reads no link at all after the first round:
// the floor of any store that keeps this order, only the entries' last states written.
inline int plain_rounds(ValuePool& pool, Variables& vars, int n) {
  int result = 0;
  for (int k = 0; k < n && result == 0; ++k) result = plain_round(pool, vars);
  return result;
}
inline int final_rounds(ValuePool& pool, Variables& vars, int n) {
  ValuePool::Arrays p = pool.arrays();
  ValueHandle h[5];
  if (!detail::variables_hold(pool, vars) || !detail::chain_prefix(p, h)) return plain_rounds(pool, vars, n);
  ValuePool::Entry* e = p.entries;
  ValueHandle s = vars.s, i = vars.i;
  std::int32_t sv = e[s].value.integer(), iv = e[i].value.integer();
  int result = 0;
  for (int k = 0; k < n && result == 0; ++k) {
    const std::int32_t next_i = step_of(iv), next_s = sv + rest_of(iv);
    result = next_i >= kLimit;
    detail::set(e[h[0]], Value::of(ValueType::Label, vars.label), h[1], 0);
    detail::set(e[h[1]], Value::of_integer(result), h[2], 0);
    detail::set(e[h[2]], Value::of_integer(kLimit), i, 0);
    detail::set(e[h[3]], Value::of_integer(next_s), h[4], 1);
    e[h[4]].value = Value::of_integer(iv * iv);
    detail::release_variable(p, i, h[4]);
    e[i].value = Value::of_integer(next_i);
    detail::release_variable(p, s, h[2]);
    detail::set(e[s], Value::of_integer(next_i), h[2], 1);
    const ValueHandle old_i = i;
    i = s;
    s = h[3];
    h[3] = old_i;
    sv = next_s;
    iv = next_i;
  }
  pool.set_head(h[0]);
  vars.s = s;
  vars.i = i;
  return result;
}

}  // namespace kobu::vm::sum_round

// Interpreter throughput: one loop round is two assignments with arithmetic, a compound
// assignment, a command call and the jump back: 18 instructions and two returns to the
// caller, as the scheduler would see them. Beside it, the value pool's own share of a
// round of machine_loops_bench's sum loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/sum_round_pool_effects.h"
#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"
#include "vm/value_pool.h"

namespace {

using namespace kobu;

void nop(vm::ScriptContext&, std::int32_t) {}
constexpr vm::CommandEntry kBenchBank[] = {{300, "nop", &nop}};

void put(std::vector<std::uint8_t>& code, std::initializer_list<int> bytes) {
  for (const int b : bytes) code.push_back(static_cast<std::uint8_t>(b));
}

constexpr double kInstructionsPerRound = 18;

// x = 0;  L: x = x + 3 * 2;  y = x - 1;  y += 1;  nop();  goto L
std::vector<std::uint8_t> loop_code() {
  std::vector<std::uint8_t> code;
  put(code, {0x27, 1, 0xD0, 0x97});                             // x = 0
  put(code, {0x27, 1, 0x27, 1, 0xD3, 0xD2, 0x8B, 0x89, 0x97});  // L (4): x = x + 3 * 2
  put(code, {0x27, 2, 0x27, 1, 0xD1, 0x8A, 0x97});              // y = x - 1
  put(code, {0x27, 2, 0xD1, 0x99});                             // y += 1
  put(code, {0x15, 0x2C, 0x01});                                // nop (command 300)
  put(code, {0x03, 4, 0, 0, 0, 0xC2});                          // goto L
  return code;
}

void BM_interpreter_loop(benchmark::State& state) {
  platform::HeadlessPlatform platform;
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime(platform);
  vm::Machine& machine = runtime.machine;
  machine.register_bank(vm::CommandBank::System, kBenchBank);
  std::unique_ptr<vm::ScriptContext> ctx = vm::create_context(machine);
  ctx->code.owned = loop_code();
  ctx->code.bytes = ctx->code.owned.data();
  ctx->code.size = static_cast<std::int32_t>(ctx->code.owned.size());
  ctx->state = 0;

  for (auto _ : state) {
    vm::run_task(*ctx);  // up to and including nop
    vm::run_task(*ctx);  // goto
  }
  if (ctx->state != 0 || ctx->top != 0) state.SkipWithError("the loop did not run cleanly");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.counters["instructions"] = benchmark::Counter(static_cast<double>(state.iterations()) * kInstructionsPerRound,
                                                      benchmark::Counter::kIsRate);
  vm::destroy_context(std::move(ctx));
}

BENCHMARK(BM_interpreter_loop);

// The pool traffic alone of one round of machine_loops_bench's sum loop
// (s = s + i * i % 7; i += 1; i >= 10000 and the jump): its 15 entries taken and 15
// given back in the interpreter's order, with the values the round writes into them. It
// is the floor the value pool's order sets under that round however the instructions
// are decoded and dispatched.
void BM_pool_traffic_of_a_sum_round(benchmark::State& state) {
  vm::ValuePool pool(65536);
  const auto take = [&](vm::Value v) {
    const vm::ValueHandle h = pool.allocate();
    pool[h] = v;
    return h;
  };
  vm::ValueHandle s = take(vm::Value::of_integer(0)), i = take(vm::Value::of_integer(0));
  for (auto _ : state) {
    const std::int32_t sv = pool[s].integer(), iv = pool[i].integer();
    // s = s + i * i % 7
    const vm::ValueHandle target = take(vm::Value::of(vm::ValueType::VarRef, 0));
    const vm::ValueHandle a = take(vm::Value::of(vm::ValueType::VarRef, 0));
    const vm::ValueHandle b = take(vm::Value::of(vm::ValueType::VarRef, 1));
    const vm::ValueHandle c = take(vm::Value::of(vm::ValueType::VarRef, 1));
    pool[c] = pool[b] = vm::Value::of_integer(iv);
    const vm::ValueHandle product = take(vm::Value::of_integer(iv * iv));
    pool.release(b);
    pool.release(c);
    const vm::ValueHandle seven = take(vm::Value::of_integer(7));
    const vm::ValueHandle rest = take(vm::Value::of_integer(iv * iv % 7));
    pool.release(product);
    pool.release(seven);
    pool[a] = vm::Value::of_integer(sv);
    const vm::ValueHandle sum = take(vm::Value::of_integer(sv + iv * iv % 7));
    pool.release(a);
    pool.release(rest);
    pool.release(target);
    pool.release(s);
    s = sum;
    // i += 1
    const vm::ValueHandle ref = take(vm::Value::of(vm::ValueType::VarRef, 1));
    const vm::ValueHandle one = take(vm::Value::of_integer(1));
    pool.release(ref);
    const vm::ValueHandle next = take(vm::Value::of_integer(iv + 1 == 10000 ? 0 : iv + 1));
    pool.release(i);
    i = next;
    pool.release(one);
    // label, i >= 10000, jump when false
    const vm::ValueHandle label = take(vm::Value::of(vm::ValueType::Label, 8));
    const vm::ValueHandle left = take(vm::Value::of_integer(pool[i].integer()));
    const vm::ValueHandle limit = take(vm::Value::of_integer(10000));
    const vm::ValueHandle test = take(vm::Value::of_integer(pool[i].integer() >= 10000));
    pool.release(left);
    pool.release(limit);
    pool.release(test);
    pool.release(label);
  }
  benchmark::DoNotOptimize(pool[s]);
  state.counters["rounds"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_pool_traffic_of_a_sum_round);

// The same round through sum_round_pool_effects.h: the plain sequence with the
// interpreter's check of every take, and each statement written as its final effect on
// the pool, statement by statement and for the whole loop body at once (the same pool
// state afterwards; tests/vm/sum_round_pool_effects_test.cpp).
// The difference is what a store that applies a decoded statement's effect at once would
// save on this loop.
enum class RoundWay { plain, final_statements, final_round };
template <RoundWay way>
void pool_round(benchmark::State& state) {
  vm::ValuePool pool(65536);
  vm::sum_round::Variables vars{pool.allocate(), pool.allocate()};
  pool[vars.s] = vm::Value::of_integer(0);
  pool[vars.i] = vm::Value::of_integer(0);
  int ends = 0;
  for (auto _ : state) {
    // The loop starts again once it ended: a store, no pool traffic.
    if (pool[vars.i].integer() >= vm::sum_round::kLimit) {
      pool[vars.i] = vm::Value::of_integer(0);
      ++ends;
    }
    if constexpr (way == RoundWay::final_round) {
      vm::sum_round::final_round(pool, vars);
    } else if constexpr (way == RoundWay::final_statements) {
      vm::sum_round::final_sum(pool, vars);
      vm::sum_round::final_step(pool, vars);
      vm::sum_round::final_test(pool, vars);
    } else {
      vm::sum_round::plain_sum(pool, vars);
      vm::sum_round::plain_step(pool, vars);
      vm::sum_round::plain_test(pool, vars);
    }
  }
  benchmark::DoNotOptimize(ends);
  benchmark::DoNotOptimize(pool[vars.s]);
  state.counters["rounds"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_pool_plain_sequence_of_a_sum_round(benchmark::State& state) { pool_round<RoundWay::plain>(state); }
void BM_pool_final_effects_of_a_sum_round(benchmark::State& state) { pool_round<RoundWay::final_statements>(state); }
void BM_pool_final_effect_of_a_whole_sum_round(benchmark::State& state) { pool_round<RoundWay::final_round>(state); }
BENCHMARK(BM_pool_plain_sequence_of_a_sum_round);
BENCHMARK(BM_pool_final_effects_of_a_sum_round);
BENCHMARK(BM_pool_final_effect_of_a_whole_sum_round);

// Up to 1000 rounds at a time with the loop's own entries kept in registers between
// rounds: only the entries' last states are written, no link is read after the first
// round. The "rounds" counter is the one to compare.
void BM_pool_final_effects_of_sum_rounds_in_registers(benchmark::State& state) {
  vm::ValuePool pool(65536);
  vm::sum_round::Variables vars{pool.allocate(), pool.allocate()};
  pool[vars.s] = vm::Value::of_integer(0);
  pool[vars.i] = vm::Value::of_integer(0);
  std::int64_t rounds = 0;
  for (auto _ : state) {
    if (pool[vars.i].integer() >= vm::sum_round::kLimit) pool[vars.i] = vm::Value::of_integer(0);
    const std::int32_t from = pool[vars.i].integer();
    vm::sum_round::final_rounds(pool, vars, 1000);
    rounds += pool[vars.i].integer() - from;
  }
  benchmark::DoNotOptimize(pool[vars.s]);
  state.counters["rounds"] = benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_pool_final_effects_of_sum_rounds_in_registers);

}  // namespace

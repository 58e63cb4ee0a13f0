// The machine beside Lua 5.4 on the same two loops, each round on variables the loop does
// not declare (the task's own for the machine, globals for Lua):
//   sum:  s = s + i * i % 7;  i += 1;  until i >= 10000       (17 instructions a round)
//   call: f();  i += 1;  until i >= 10000, f being x = x + 1  (14 instructions a round)
// The machine runs them as a main task through the scheduling pass, as the program does;
// Lua runs each as one precompiled chunk, once on globals and once on locals (in the call
// loop x is then an upvalue of f, i a local of the chunk). Counters: loop rounds and
// instructions per second (the machine's instruction count for Lua too, so the rates compare).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "vm/machine.h"
#include "vm/tasks.h"

#ifdef KOBU_WITH_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace {

using namespace kobu;

constexpr std::int32_t kRounds = 10000;

struct Loop {
  std::vector<std::uint8_t> code;
  double instructions_per_round;
};

void put(std::vector<std::uint8_t>& code, std::initializer_list<int> bytes) {
  for (const int b : bytes) code.push_back(static_cast<std::uint8_t>(b));
}
void put32(std::vector<std::uint8_t>& code, std::int32_t v) {
  for (int k = 0; k < 4; ++k) code.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
}

// i (variable 1) >= kRounds, else back to `label`; then the task ends.
void loop_end(std::vector<std::uint8_t>& code, std::int32_t label) {
  put(code, {0x27, 1, 0xD1, 0x99});  // i += 1
  put(code, {0x03});                 // push label
  put32(code, label);
  put(code, {0x27, 1, 0x00});  // i >= kRounds
  put32(code, kRounds);
  put(code, {0x83, 0xC1});  // jump when false
  put(code, {0x25, 18});    // end
}

Loop sum_loop() {
  Loop l{{}, 17};
  put(l.code, {0x27, 0, 0xD0, 0x97, 0x27, 1, 0xD0, 0x97});  // s = 0; i = 0
  const auto label = static_cast<std::int32_t>(l.code.size());
  // s = s + i * i % 7
  put(l.code, {0x27, 0, 0x27, 0, 0x27, 1, 0x27, 1, 0x8B, 0x20, 7, 0x8D, 0x89, 0x97});
  loop_end(l.code, label);
  return l;
}

Loop call_loop() {
  Loop l{{}, 14};
  put(l.code, {0x27, 2, 0xD0, 0x97, 0x27, 1, 0xD0, 0x97});  // x = 0; i = 0
  const auto label = static_cast<std::int32_t>(l.code.size());
  put(l.code, {0x06});  // f(), its address filled in below
  const std::size_t call = l.code.size();
  put32(l.code, 0);
  loop_end(l.code, label);
  const auto f = static_cast<std::int32_t>(l.code.size());
  put(l.code, {0x27, 2, 0x27, 2, 0xD1, 0x89, 0x97, 0xC3});  // x = x + 1; return
  for (int k = 0; k < 4; ++k) l.code[call + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(f) >> (8 * k));
  return l;
}

void counters(benchmark::State& state, double instructions_per_round) {
  const double rounds = static_cast<double>(state.iterations()) * kRounds;
  state.counters["rounds"] = benchmark::Counter(rounds, benchmark::Counter::kIsRate);
  state.counters["instructions"] = benchmark::Counter(rounds * instructions_per_round, benchmark::Counter::kIsRate);
}

void machine(benchmark::State& state, const Loop& loop) {
  platform::HeadlessPlatform platform;
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime(platform);
  vm::Machine& m = runtime.machine;
  for (auto _ : state) {
    std::unique_ptr<vm::ScriptContext> ctx = vm::create_context(m);
    ctx->code.owned = loop.code;
    ctx->code.bytes = ctx->code.owned.data();
    ctx->code.size = static_cast<std::int32_t>(ctx->code.owned.size());
    ctx->state = 0;
    ctx->slot = 0;
    m.tasks().place(0, std::move(ctx));
    vm::run_due_tasks(m, 1);
    if (m.tasks().at(0)) return state.SkipWithError("the loop did not end");
  }
  counters(state, loop.instructions_per_round);
}

void machine_sum(benchmark::State& state) { machine(state, sum_loop()); }
void machine_call(benchmark::State& state) { machine(state, call_loop()); }
BENCHMARK(machine_sum)->Unit(benchmark::kMicrosecond);
BENCHMARK(machine_call)->Unit(benchmark::kMicrosecond);

#ifdef KOBU_WITH_LUA
void lua(benchmark::State& state, const char* chunk, double instructions_per_round) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, chunk) != LUA_OK) {
    lua_close(L);
    return state.SkipWithError("the chunk did not compile");
  }
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      lua_close(L);
      return state.SkipWithError("the chunk failed");
    }
  }
  lua_close(L);
  counters(state, instructions_per_round);
}

void lua54_sum(benchmark::State& state) {
  lua(state, "s = 0; i = 0; repeat s = s + i * i % 7; i = i + 1 until i >= 10000", 17);
}
void lua54_call(benchmark::State& state) {
  lua(state, "function f() x = x + 1 end; x = 0; i = 0; repeat f(); i = i + 1 until i >= 10000", 14);
}
// The same loops on locals, as Lua programmers write them: Lua keeps these in registers.
void lua54_locals_sum(benchmark::State& state) {
  lua(state, "local s, i = 0, 0; repeat s = s + i * i % 7; i = i + 1 until i >= 10000", 17);
}
void lua54_locals_call(benchmark::State& state) {
  lua(state, "local x, i = 0, 0; local function f() x = x + 1 end; repeat f(); i = i + 1 until i >= 10000", 14);
}
BENCHMARK(lua54_sum)->Unit(benchmark::kMicrosecond);
BENCHMARK(lua54_call)->Unit(benchmark::kMicrosecond);
BENCHMARK(lua54_locals_sum)->Unit(benchmark::kMicrosecond);
BENCHMARK(lua54_locals_call)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

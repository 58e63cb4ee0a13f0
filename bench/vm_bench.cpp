// Interpreter throughput: one loop round is two assignments with arithmetic, a compound
// assignment, a command call and the jump back: 18 instructions and two returns to the
// caller, as the scheduler would see them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"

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

}  // namespace

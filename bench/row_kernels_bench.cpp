// Each row loop of the 32-bit copies in each of its sets (plain, SSE2, AVX2 where the
// processor has it) over a 640 × 480 frame's rows, on the patterned pixels of the other
// frame benchmarks: what the run-time choice of a set is made from. Megapixels per second.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench/frame_bench_support.h"
#include "gfx/row_kernels.h"

namespace {

namespace gfx = kobu::gfx;
using kobu::bench::kHeight;
using kobu::bench::kWidth;

using Kernel = std::function<void(const gfx::RowKernels&, std::uint8_t*, const std::uint8_t*, const std::uint8_t*)>;

// Times one kernel of one set. An iteration is a whole frame, handed to the kernel a row at a
// time, so the cost of a call per row is part of the figure.
void run(benchmark::State& state, const gfx::RowKernels* set, const Kernel& kernel) {
  // Null stands for a set the processor cannot run; the benchmark then reports an error in place
  // of a figure, before any frame is made.
  if (!set) return state.SkipWithError("this processor lacks the instruction set");
  auto b = kobu::bench::patterned_frame(32, 2), c = kobu::bench::patterned_frame(32, 2);
  // The destination is not refilled between iterations: a kernel that reads it works on what the
  // iteration before left there.
  auto d = kobu::bench::patterned_frame(32, 2);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      // A byte offset, at 4 bytes a pixel: with rows of 640 pixels, row 2 starts at byte 5120.
      const std::size_t row = static_cast<std::size_t>(y) * kWidth * 4;
      kernel(*set, d->pixels + row, b->pixels + row, c->pixels + row);
    }
    // The pixels are never read back, so these two make the compiler treat the stores as seen and
    // keep them.
    benchmark::DoNotOptimize(d->pixels);
    benchmark::ClobberMemory();
  }
  kobu::bench::rate(state);
}

// The kernels' length argument, in pixels, unlike the byte offsets in run.
constexpr std::size_t kRow = kWidth;

// One signature serves kernels of one and of two sources; those of one leave the last pointer
// unused.
const std::pair<const char*, Kernel> kKernels[] = {
    {"keyed_copy", [](const gfx::RowKernels& k, std::uint8_t* d, const std::uint8_t* b, const std::uint8_t*) {
       k.keyed_copy(d, b, kRow);
     }},
    {"opaque_blend", [](const gfx::RowKernels& k, std::uint8_t* d, const std::uint8_t* b, const std::uint8_t*) {
       k.opaque_blend(d, b, kRow);
     }},
    {"alpha_over", [](const gfx::RowKernels& k, std::uint8_t* d, const std::uint8_t* b, const std::uint8_t*) {
       k.alpha_over(d, b, kRow, 96);
     }},
    {"blend_store", [](const gfx::RowKernels& k, std::uint8_t* d, const std::uint8_t* b, const std::uint8_t*) {
       k.blend_store(d, b, kRow, 96, true);
     }},
    {"mix", [](const gfx::RowKernels& k, std::uint8_t* d, const std::uint8_t* b, const std::uint8_t* c) {
       k.mix(d, b, c, kRow, 96, gfx::MixAlpha::Zero, false);
     }},
    {"force_opaque", [](const gfx::RowKernels& k, std::uint8_t* d, const std::uint8_t* b, const std::uint8_t*) {
       k.force_opaque(d, b, kRow, false);
     }},
    {"crossfade", [](const gfx::RowKernels& k, std::uint8_t* d, const std::uint8_t* b, const std::uint8_t* c) {
       k.crossfade(d, b, c, kRow, 96);
     }},
};

// Runs during static initialization, before main; it has to stay below kKernels, which is
// initialized in order of definition.
[[maybe_unused]] const bool kRegistered = [] {
  const std::pair<const char*, const gfx::RowKernels*> kSets[] = {
      {"plain", &gfx::plain_row_kernels()}, {"sse2", &gfx::sse2_row_kernels()}, {"avx2", gfx::avx2_row_kernels()},
      {"avx512", gfx::avx512_row_kernels()}};
  for (const auto& [kernel_name, kernel] : kKernels)
    for (const auto& [set_name, set] : kSets)
      benchmark::RegisterBenchmark((std::string(kernel_name) + "/" + set_name).c_str(),
                                   [set = set, kernel = kernel](benchmark::State& s) { run(s, set, kernel); })
          ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace

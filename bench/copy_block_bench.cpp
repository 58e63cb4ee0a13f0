// The decoders' block copy in both variants beside memcpy, over sizes of a picture row
// up to a whole 640x480 32-bit picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/copy_block.h"

namespace {

void run(benchmark::State& state, int variant) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<unsigned char> source(size + 8, 0x5A), destination(size + 8);
  for (auto _ : state) {
    // Offset by one byte so the alignment prologue is part of what is measured.
    if (variant == 2) std::memcpy(destination.data() + 1, source.data(), size);
    else kobu::base::copy_block(destination.data() + 1, source.data(), size, variant == 1);
    benchmark::DoNotOptimize(destination.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BM_copy_block_words(benchmark::State& s) { run(s, 0); }
void BM_copy_block_mmx(benchmark::State& s) { run(s, 1); }
void BM_memcpy(benchmark::State& s) { run(s, 2); }

BENCHMARK(BM_copy_block_words)->Arg(63)->Arg(2560)->Arg(640 * 480 * 4);
BENCHMARK(BM_copy_block_mmx)->Arg(63)->Arg(2560)->Arg(640 * 480 * 4);
BENCHMARK(BM_memcpy)->Arg(63)->Arg(2560)->Arg(640 * 480 * 4);

}  // namespace

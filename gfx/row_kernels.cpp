#include "gfx/row_kernels.h"

namespace kobu::gfx {

#if defined(__x86_64__) || defined(__i386__)
// Defined in row_kernels_avx2.cpp, the one unit built for AVX2.
const RowKernels& avx2_row_kernels_unchecked();
// Defined in row_kernels_avx512.cpp, the one unit built for AVX-512.
const RowKernels& avx512_row_kernels_unchecked();

const RowKernels* avx2_row_kernels() {
  static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
  return kHasAvx2 ? &avx2_row_kernels_unchecked() : nullptr;
}

const RowKernels* avx512_row_kernels() {
  static const bool kHasAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                 __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  return kHasAvx512 ? &avx512_row_kernels_unchecked() : nullptr;
}
#else
// WebAssembly (the web build) has 128-bit vectors only: its SIMD runs the SSE2 kernels.
const RowKernels* avx2_row_kernels() { return nullptr; }
const RowKernels* avx512_row_kernels() { return nullptr; }
#endif

const RowKernels& chosen_row_kernels() {
  static const RowKernels& kChosen = avx512_row_kernels() ? *avx512_row_kernels()
                                     : avx2_row_kernels() ? *avx2_row_kernels()
                                                          : sse2_row_kernels();
  return kChosen;
}

}  // namespace kobu::gfx

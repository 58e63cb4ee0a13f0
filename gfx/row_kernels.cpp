#include "gfx/row_kernels.h"

namespace kobu::gfx {

// Defined in row_kernels_avx2.cpp, the one unit built for AVX2.
const RowKernels& avx2_row_kernels_unchecked();

const RowKernels* avx2_row_kernels() {
  static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
  return kHasAvx2 ? &avx2_row_kernels_unchecked() : nullptr;
}

const RowKernels& chosen_row_kernels() {
  static const RowKernels& kChosen = avx2_row_kernels() ? *avx2_row_kernels() : sse2_row_kernels();
  return kChosen;
}

}  // namespace kobu::gfx

// The row loops sixteen pixels at a time. This unit alone is compiled for AVX-512 (the
// foundation and the byte and word instructions); nothing in it runs before
// row_kernels.cpp has seen that the processor has them.
#include "gfx/row_kernels_vector.h"

namespace kobu::gfx {

const RowKernels& avx512_row_kernels_unchecked() {
  static constexpr RowKernels kAvx512 = kernels_of<Lanes<16>>("avx512");
  return kAvx512;
}

}  // namespace kobu::gfx

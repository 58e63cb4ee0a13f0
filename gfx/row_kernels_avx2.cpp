// The row loops eight pixels at a time. This unit alone is compiled for AVX2; nothing in it
// runs before row_kernels.cpp has seen that the processor has it.
#include "gfx/row_kernels_vector.h"

namespace kobu::gfx {

const RowKernels& avx2_row_kernels_unchecked() {
  static constexpr RowKernels kAvx2 = kernels_of<Lanes<8>>("avx2");
  return kAvx2;
}

}  // namespace kobu::gfx

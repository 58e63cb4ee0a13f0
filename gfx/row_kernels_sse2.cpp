// The row loops four pixels at a time: SSE2, which every 64-bit x86 processor has.
#include "gfx/row_kernels_vector.h"

namespace kobu::gfx {

const RowKernels& sse2_row_kernels() {
  static constexpr RowKernels kSse2 = kernels_of<Lanes<4>>("sse2");
  return kSse2;
}

}  // namespace kobu::gfx

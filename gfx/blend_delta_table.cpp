/*
 * Computes the blend steps once, on the first lookup, then serves row pointers.
 */
#include "gfx/blend_delta_table.h"

namespace kobu::gfx {

const std::int32_t* BlendDeltaTable::row(std::uint32_t a) {
  if (!filled()) fill();
  return entries_.get() + static_cast<std::size_t>(a & 255) * kColumns;
}

void BlendDeltaTable::fill() {
  if (!entries_) entries_ = std::make_unique<std::int32_t[]>(kRows * kColumns);
  // Division truncates toward zero: a = 128, k = 255 gives −128 / 255 = 0.
  for (std::int32_t a = 0; a < kRows; ++a)
    for (std::int32_t k = 0; k < kColumns; ++k) entries_[a * kColumns + k] = (a * (k - 256)) / 255;
}

}  // namespace kobu::gfx

/*
 * Builds both tables from fixed arithmetic and a fixed seed, so they come out the same each time;
 * 64 × 1023 keeps roots within 255.
 */
#include "gfx/startup_tables.h"

#include <utility>

namespace kobu::gfx {

StartupTables::StartupTables() {
  std::int32_t r = 0;
  for (std::int32_t i = 0; i < 1024; ++i) {
    while ((r + 1) * (r + 1) <= 64 * i) ++r;
    sqrt_table[i] = static_cast<std::uint8_t>(r);
  }

  for (std::int32_t i = 0; i < 256; ++i) dissolve_order[i] = i;
  CrtRandom random(3);
  for (std::int32_t p = 0; p < 256; ++p) std::swap(dissolve_order[p], dissolve_order[random.next() & 255]);
}

}  // namespace kobu::gfx

#pragma once
// A parsed Program to the bytes of an object file: variable ids, string pools, label
// offsets and operand widths, then the encoding.
#include <cstdint>
#include <vector>

#include "tools/asm/assembly_program.h"

namespace kobu::tools::assembly {

// The image; errors (undefined labels, values too wide for a written width, ...) are
// added to program.errors, and the image is meaningless when there are any.
std::vector<std::uint8_t> build_image(Program& program);

}  // namespace kobu::tools::assembly

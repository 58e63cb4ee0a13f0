#pragma once
// A parsed Program to the bytes of an object file: variable ids, string pools, label
// offsets and operand widths, then the encoding.
#include <cstdint>
#include <vector>

#include "tools/asm/assembly_program.h"
#include "tools/asm/line_map.h"

namespace kobu::tools::assembly {

// The image; errors (undefined labels, values too wide for a written width, ...) are
// added to program.errors, and the image is meaningless when there are any. With `map`,
// where each instruction came from goes there too.
std::vector<std::uint8_t> build_image(Program& program, LineMap* map = nullptr);

}  // namespace kobu::tools::assembly

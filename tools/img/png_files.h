#pragma once
// PNG pictures in memory, through libpng.
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/img/picture.h"

namespace kobu::tools {

// Any PNG libpng reads, as 0xAARRGGBB; has_alpha tells whether the file had alpha (or a
// transparent colour).
std::optional<Picture> read_png(const std::vector<std::uint8_t>& bytes);
// With alpha as RGBA, otherwise as RGB; default compression.
std::optional<std::vector<std::uint8_t>> write_png(const Picture& picture, bool with_alpha);

}  // namespace kobu::tools

#pragma once
// FE pictures: 40 neighbours, left and up gradient predictors, short gradient copies and
// an adaptive ranking of the operation codes.
#include <cstddef>
#include <cstdint>

#include "screen/bit_reader.h"
#include "screen/decoded_picture.h"

namespace kobu::screen {

// Decodes a whole FE file image, with the same rules for corrupt streams as decode_fd.
DecodedPicture decode_fe(const std::uint8_t* data, std::size_t size, const GammaTables& tables, bool use_mmx);

}  // namespace kobu::screen

#pragma once
// FD pictures: 18 neighbours, colour differences, run copies and gradient runs.
#include <cstddef>
#include <cstdint>

#include "screen/bit_reader.h"
#include "screen/decoded_picture.h"

namespace kobu::screen {

// Decodes a whole FD file image (its first two bytes already recognised). A corrupt
// stream stops decoding: the pixels decoded so far are kept and nothing outside the file
// or the array is touched. `use_mmx` picks the block copy of run copies.
DecodedPicture decode_fd(const std::uint8_t* data, std::size_t size, const GammaTables& tables, bool use_mmx);

}  // namespace kobu::screen

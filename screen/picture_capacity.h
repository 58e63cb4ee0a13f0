#pragma once
// How small a picture file can be for the picture its header claims. A header is a few
// bytes that name any width and height, and the frame made to fit it, or the array it is
// decoded into, is allocated from those alone; a header that claims more pixels than its
// data could hold even at its format's best compression is a broken or a crafted file,
// and is refused before anything is allocated for it.
#include <cstddef>
#include <cstdint>

#include "screen/picture_format.h"

namespace kobu::screen {

// The fewest bits of FD or FE stream that decode `pixels` pixels, and with `alpha_plane`
// their alpha plane too. The cheapest codes are the longest run copies: an operation code
// of 2 bits, a source position of 4 and a length of 46 copy 2^24 − 1 pixels, and an alpha
// run of 8 + 46 bits covers 2^24 − 2; a shorter remainder costs the shortest code that
// covers it (a one-pixel copy 6 bits, a two-pixel gradient copy 7, a run of up to
// 2^(n+1) − 1 pixels 6 + 2n).
std::int64_t fewest_stream_bits(std::int64_t pixels, bool alpha_plane);

// The fewest bytes a file needs to hold the picture its first bytes claim (`head`, as
// many as read_picture_size reads): FD and FE their 16-byte header and the fewest stream
// bits; a bitmap (and what the size probe takes for one) its rows, the last one perhaps
// without its padding. 0 for the headers that have no decoder (8P, FC), whose frames are
// never drawn into, and for sizes that are negative (they make no frame anyway).
std::int64_t fewest_file_bytes(const std::uint8_t* head, std::size_t head_size, const PictureSize& size);

}  // namespace kobu::screen

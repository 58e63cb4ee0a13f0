#pragma once
// The packer of archive members: the token stream of data/packed_stream.h.
#include <cstdint>
#include <span>
#include <vector>

namespace kobu::tools {

// The packed stream of `data`, as short as the token format allows. Back-references are
// found among the last 64 bytes (lengths 3 to 6, at distance 64 at most 5) and the
// tokens are chosen by a shortest-path parse over every position: each position may be
// a literal (one byte, two for 0xFF) or a reference of any length up to its longest
// match (two bytes). That includes every choice lazy matching would make, and never
// loses to it. unpack_member of the result gives `data` back.
std::vector<std::uint8_t> pack_member(std::span<const std::uint8_t> data);

}  // namespace kobu::tools

#pragma once
#include <cstddef>

namespace kobu::base {

// The picture decoders' memory copy. With `use_mmx` it aligns the destination to 8 bytes
// and moves 64-byte blocks in 8-byte units; otherwise it aligns the destination to 4 bytes
// and moves 4-byte words; the remaining bytes go one at a time. For buffers that do not
// overlap both give the bytes of memcpy.
void copy_block(void* destination, const void* source, std::size_t count, bool use_mmx);

}  // namespace kobu::base

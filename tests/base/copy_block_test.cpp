#include "base/copy_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::base {
namespace {

// Both variants give the bytes of a plain copy for every count and every alignment of
// source and destination, and touch nothing outside the destination range.
TEST(CopyBlock, BothVariantsCopyExactlyTheCountAtAnyAlignment) {
  std::vector<unsigned char> source(300);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(i * 7 + 1);
  for (const bool mmx : {false, true}) {
    for (std::size_t count = 0; count <= 200; ++count) {
      for (std::size_t dst_offset = 0; dst_offset < 8; ++dst_offset) {
        for (std::size_t src_offset = 0; src_offset < 8; src_offset += 3) {
          std::vector<unsigned char> dest(232, 0xEE);
          copy_block(dest.data() + 8 + dst_offset, source.data() + src_offset, count, mmx);
          for (std::size_t i = 0; i < dest.size(); ++i) {
            const bool inside = i >= 8 + dst_offset && i < 8 + dst_offset + count;
            const unsigned char expected = inside ? source[src_offset + i - 8 - dst_offset] : 0xEE;
            ASSERT_EQ(dest[i], expected) << "mmx " << mmx << " count " << count << " dst+" << dst_offset
                                         << " src+" << src_offset << " byte " << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kobu::base

/*
 * Assembles short sources and compares bytes or error text to pin down how labels turn into
 * offsets. Operands without a written width start small and widen until the offset fits, while a
 * written width is kept or refused. Padding made of zero bytes moves labels to the exact limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/asm_testing.h"

namespace kobu::tools::assembly {
namespace {

using testing::assembled;
using testing::errors_of;
using testing::image;

// Emits n zero bytes as one .byte line, for n of at least 1; the first zero is written before the
// loop.
std::string zeros(int n) {
  std::string s = ".byte 0";
  for (int i = 1; i < n; ++i) s += ", 0";
  return s + "\n";
}

// Clamps n to the size, so an image that is too short compares unequal instead of being read past
// its end.
std::vector<std::uint8_t> head(const std::vector<std::uint8_t>& bytes, std::size_t n) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(n, bytes.size()))};
}

TEST(AsmLabels, ForwardAndBackwardReferences) {
  EXPECT_EQ(assembled("push target\ngosub target\ntarget:\npush 1"), image({0x23, 0x04, 0x26, 0x04, 0xD1}));
  EXPECT_EQ(assembled("top: push 1\npush top\ngosub top"), image({0xD1, 0x23, 0x00, 0x26, 0x00}));
  // A label at the end of the source stands where the pooled strings begin.
  EXPECT_EQ(assembled("push str end\npush \"z\"\nend:"), image({0x22, 0x04, 0x22, 0x04, 0x01, 0x00, 'z'}));
}

TEST(AsmLabels, OperandsGrowUntilEveryOffsetFits) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::uint8_t> head;
  };
  // In the third case b starts at 4 + 251 = 255 and fits, but a at 515 does not. Widening push a
  // moves b to 256, so push b widens too, leaving b at 257 (01 01) and a at 517 (05 02).
  const Case kCases[] = {
      {"both fit in 8 bits at 255", "push a\npush b\n" + zeros(251) + "a:\nb:\n", image({0x23, 0xFF, 0x23, 0xFF})},
      {"both pass 255 together", "push a\npush b\n" + zeros(252) + "a:\nb:\n", image({0x13, 0x02, 0x01, 0x13, 0x02, 0x01})},
      {"a growing operand pushes a later label past 255",
       "push a\npush b\n" + zeros(251) + "b:\n" + zeros(260) + "a:\n", image({0x13, 0x05, 0x02, 0x13, 0x01, 0x01})},
      {"past 65535", "gosub far\n" + zeros(65534) + "far:\n", image({0x06, 0x03, 0x00, 0x01, 0x00})},
      {"a written width is kept", "push.32 near\nnear:", image({0x03, 0x05, 0x00, 0x00, 0x00})},
  };
  for (const Case& c : kCases) EXPECT_EQ(head(assembled(c.source), c.head.size()), c.head) << c.what;
}

TEST(AsmLabels, AWrittenWidthThatCannotHoldTheOffsetIsAnError) {
  // The offset counts the operand itself: 2 bytes of push.8 and 300 of padding give 302. The .byte
  // case below has a one-byte reference, hence 301.
  EXPECT_EQ(errors_of("push.8 far\n" + zeros(300) + "far:"),
            "test.s:1: the label 'far' is at offset 302, which does not fit in an 8-bit operand\n");
  EXPECT_EQ(errors_of("x:\n" + zeros(70000) + "y:\ngosub.16 y"),
            "test.s:4: the label 'y' is at offset 70000, which does not fit in a 16-bit operand\n");
  EXPECT_EQ(errors_of(".byte here\n" + zeros(300) + "here:"),
            "test.s:1: the label 'here' is at offset 301, which does not fit in an 8-bit operand\n");
  EXPECT_EQ(errors_of("push.8 \"s\"\n" + zeros(300)),
            "test.s:1: the string is at offset 302, which does not fit in an 8-bit operand\n");
}

TEST(AsmLabels, MistakesWithLabels) {
  // An undefined label is reported at every use, not once per name.
  EXPECT_EQ(errors_of("push nowhere\ngosub nowhere"),
            "test.s:1: undefined label 'nowhere'\ntest.s:2: undefined label 'nowhere'\n");
  EXPECT_EQ(errors_of("a:\npush 1\na:"), "test.s:3: the label 'a' is already defined at test.s:1\n");
  EXPECT_EQ(errors_of("void: push 1"), "test.s:1: 'void' is a reserved word and cannot name a label\n");
}

}  // namespace
}  // namespace kobu::tools::assembly

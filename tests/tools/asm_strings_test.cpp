/*
 * Checks how string constants are encoded, placed and refused by assembling short sources. A
 * record is a 16-bit little-endian length followed by code page 932 text, in which variables and
 * pops are stored as control bytes. Strings written as operands are pooled and placed later, while
 * .string puts a record where it stands. The error cases compare the full message with its line.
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

// source is also printed when a case fails, so it serves as the case's name.
struct Case {
  const char* source;
  std::vector<std::uint8_t> bytes;
};

TEST(AsmStrings, RecordsWithEachEscape) {
  // Raw literals hand the backslashes to the assembler untouched. An escape with any attribute
  // takes the long form: 0x08 or 0x0A, then width, unused and mode as 32-bit numbers in that
  // order, whatever order the source uses. So {var 12 width -5 mode 1} is 1 + 12 + 4 digits = 17
  // bytes, length 0x11, and a pop with width 0 still takes the long form. The last byte of ソ is
  // 0x5C, the code of a backslash, and must stay plain text.
  const Case kCases[] = {
      {R"(.string "")", image({0x00, 0x00})},
      {R"(.string "A{var 12}B")", image({0x07, 0x00, 'A', 0x07, '0', '0', '1', '2', 'B'})},
      {R"(.var score 345
          .string "{$score}{var $score}")",
       image({0x0A, 0x00, 0x07, '0', '3', '4', '5', 0x07, '0', '3', '4', '5'})},
      {R"(.string "{var 12 width -5 mode 1}")",
       image({0x11, 0x00, 0x08, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, '0', '0', '1', '2'})},
      {R"(.string "{var 9999 mode 1 unused 7 width 2}")",
       image({0x11, 0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, '9', '9', '9', '9'})},
      {R"(.string "{pop}{pop}")", image({0x02, 0x00, 0x09, 0x09})},
      {R"(.string "{pop width 3 mode 1}")",
       image({0x0D, 0x00, 0x0A, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00})},
      {R"(.string "{ pop  width 0 }")",
       image({0x0D, 0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {R"(.string "\x07\n\t\r\0\\\"\{}#")", image({0x0A, 0x00, 0x07, 0x0A, 0x09, 0x0D, 0x00, 0x5C, 0x22, 0x7B, 0x7D, '#'})},
      {R"(.string "日本ｶソ")", image({0x07, 0x00, 0x93, 0xFA, 0x96, 0x7B, 0xB6, 0x83, 0x5C})},
      {R"(.string "\x82\xA0")", image({0x02, 0x00, 0x82, 0xA0})},
  };
  for (const Case& c : kCases) EXPECT_EQ(assembled(c.source), c.bytes) << c.source;
}

TEST(AsmStrings, PooledStringsFollowTheCodeOncePerText) {
  // Three pushes take 6 bytes, so "a" stands at 6 and, being 3 bytes long, puts "bc" at 9.
  EXPECT_EQ(assembled("push \"a\"\npush \"a\"\npush \"bc\""),
            image({0x22, 0x06, 0x22, 0x06, 0x22, 0x09, 0x01, 0x00, 'a', 0x02, 0x00, 'b', 'c'}));
  // .strings places the strings used so far; later ones go to the end, a new record even
  // for a text already placed.
  EXPECT_EQ(assembled("push \"a\"\n.strings\npush \"b\"\npush \"a\""),
            image({0x22, 0x02, 0x01, 0x00, 'a', 0x22, 0x09, 0x22, 0x0C, 0x01, 0x00, 'b', 0x01, 0x00, 'a'}));
  // A pooled string past offset 255 widens its push.
  std::string far = "push \"x\"\n.byte 0";
  for (int i = 0; i < 299; ++i) far += ", 0";
  const auto bytes = assembled(far);
  // The wide push takes 3 bytes, the data 300 and the record 3. The string thus stands at 303, or
  // 0x012F. The size is asserted first because the iterators below rely on it.
  ASSERT_EQ(bytes.size(), 3u + 300u + 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3), image({0x12, 0x2F, 0x01}));
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 3, bytes.end()), image({0x01, 0x00, 'x'}));
}

TEST(AsmStrings, NamedRecordsAreReferencedByLabel) {
  EXPECT_EQ(assembled("push str msg\n.string msg \"hi\""), image({0x22, 0x02, 0x02, 0x00, 'h', 'i'}));
  // The record at offset 0 would fit an 8-bit operand, but the written .16 is kept.
  EXPECT_EQ(assembled("msg: .string \"hi\"\npush.16 str msg"), image({0x02, 0x00, 'h', 'i', 0x12, 0x00, 0x00}));
}

TEST(AsmStrings, MistakesInStrings) {
  struct ErrorCase {
    const char* source;
    const char* error;
  };
  const ErrorCase kCases[] = {
      {"push \"smile \xF0\x9F\x98\x80\"", "test.s:1: the character \xF0\x9F\x98\x80 (U+1F600) has no code page 932 spelling\n"},
      {"\n.string \"caf\xC3\xA9\"", "test.s:2: the character \xC3\xA9 (U+00E9) has no code page 932 spelling\n"},
      {"push \"\xC3\"", "test.s:1: the string is not valid UTF-8\n"},
      {"push \"open", "test.s:1: missing '\"' at the end of a string\n"},
      {"push \"\\q\"", "test.s:1: unknown escape \\q in a string\n"},
      {"push \"\\x4\"", "test.s:1: \\x takes two hexadecimal digits\n"},
      {"push \"{var 10000}\"", "test.s:1: a variable id in a string must be 0 to 9999\n"},
      {"push \"{var 1 width}\"", "test.s:1: expected a number after 'width'\n"},
      {"push \"{var 1 width 1 width 2}\"", "test.s:1: 'width' appears twice in a string escape\n"},
      {"push \"{var 1\"", "test.s:1: missing '}' in a string escape\n"},
      {"push \"{name}\"", "test.s:1: expected var, $name or pop after '{'\n"},
      {".varbase 2047\n.var a\n.var b\npush \"{$b}\"", "test.s:3: no variable id is left for $b (ids end at 2047)\n"},
  };
  for (const ErrorCase& c : kCases) EXPECT_EQ(errors_of(c.source), c.error) << c.source;
}

TEST(AsmStrings, RecordTextIsLimitedTo65535Bytes) {
  // 65535 is the largest length the 16-bit field can hold; with its 2 bytes the record takes
  // 65537.
  std::string text(65535, 'x');
  EXPECT_EQ(assembled(".string \"" + text + "\"").size(), 65537u);
  EXPECT_EQ(errors_of(".string \"" + text + "y\""), "test.s:1: a string constant holds at most 65535 bytes\n");
}

}  // namespace
}  // namespace kobu::tools::assembly

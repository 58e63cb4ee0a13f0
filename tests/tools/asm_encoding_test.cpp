/*
 * Assembles short sources and compares the complete image with the bytes written out by hand, so a
 * wrong opcode, operand width or byte order shows up, and so does an extra byte. A test is a table
 * of source and bytes that goes through one loop, which calls the shared helpers to assemble the
 * text and to build the expected vector. The tables start with single instructions and end with
 * whole sources, where labels, declarations and line layout affect the result. The cases share no
 * state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/asm_testing.h"

namespace kobu::tools::assembly {
namespace {

using testing::assembled;
using testing::image;

struct Case {
  const char* source;
  std::vector<std::uint8_t> bytes;
};

// Uses EXPECT rather than ASSERT, so one wrong encoding doesn't hide the cases after it; the
// source is printed because the loop gives all failures the same line number. A source that fails
// to assemble is also reported by assembled() itself, with its error text.
void expect_encodings(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(assembled(c.source), c.bytes) << c.source;
}

// Values are tried on both sides of each change of form: 4 still fits in the opcode byte, 5 needs
// one operand byte, 256 needs two and 65536 needs four. Operands are little-endian, so 256 is 00
// 01. The one- and two-byte operands are unsigned, which is why -1 takes the four-byte form and
// isn't shortened to FF: that byte already means 255.
TEST(AsmEncoding, IntegersTakeTheShortestForm) {
  expect_encodings({
      {"push 0", image({0xD0})},
      {"push 3", image({0xD3})},
      {"push 4", image({0xD4})},
      {"push 5", image({0x20, 0x05})},
      {"push 255", image({0x20, 0xFF})},
      {"push 256", image({0x10, 0x00, 0x01})},
      {"push 65535", image({0x10, 0xFF, 0xFF})},
      {"push 65536", image({0x00, 0x00, 0x00, 0x01, 0x00})},
      {"push -1", image({0x00, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"push -2147483648", image({0x00, 0x00, 0x00, 0x00, 0x80})},
      {"push 0x7FFFFFFF", image({0x00, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"push -0x10", image({0x00, 0xF0, 0xFF, 0xFF, 0xFF})},
  });
}

// A written width wins over the shortest form: plain "push 3" would be the single byte D3, but
// "push.8 3" is 20 03. The width changes the high digit of the opcode (2 for 8 bits, 1 for 16, 0
// for 32) and leaves the low digit, which tells the kind of operand, as it is.
TEST(AsmEncoding, WrittenWidthsAreKept) {
  expect_encodings({
      {"push.8 3", image({0x20, 0x03})},
      {"push.16 3", image({0x10, 0x03, 0x00})},
      {"push.32 3", image({0x00, 0x03, 0x00, 0x00, 0x00})},
      {"push.32 255", image({0x00, 0xFF, 0x00, 0x00, 0x00})},
      {"push.16 var 1", image({0x17, 0x01, 0x00})},
      {"push.8 label 0", image({0x23, 0x00})},
      {"push.32 str 7", image({0x02, 0x07, 0x00, 0x00, 0x00})},
      {"gosub.16 9", image({0x16, 0x09, 0x00})},
      {"call.32 128", image({0x05, 0x80, 0x00, 0x00, 0x00})},
  });
}

// Reals always take four bytes, the IEEE single in little-endian order: 1.5 is 0x3FC00000, hence
// 00 00 C0 3F. The sign of -0.0 and the payload of a NaN given in bits must survive. Variable,
// label, string and gosub operands shrink by the same limits as integers, so variable 300 (0x12C)
// becomes 17 2C 01.
TEST(AsmEncoding, OtherPushes) {
  expect_encodings({
      {"push 1.5", image({0x01, 0x00, 0x00, 0xC0, 0x3F})},
      {"push -2.0", image({0x01, 0x00, 0x00, 0x00, 0xC0})},
      {"push -0.0", image({0x01, 0x00, 0x00, 0x00, 0x80})},
      {"push 1e3", image({0x01, 0x00, 0x00, 0x7A, 0x44})},
      {"push inf", image({0x01, 0x00, 0x00, 0x80, 0x7F})},
      {"push -inf", image({0x01, 0x00, 0x00, 0x80, 0xFF})},
      {"push nan", image({0x01, 0x00, 0x00, 0xC0, 0x7F})},
      {"push nan(0xFFC00001)", image({0x01, 0x01, 0x00, 0xC0, 0xFF})},
      {"push void", image({0x08})},
      {"push var 12", image({0x27, 0x0C})},
      {"push var 300", image({0x17, 0x2C, 0x01})},
      {"push var 70000", image({0x07, 0x70, 0x11, 0x01, 0x00})},
      {"push var -1", image({0x07, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"push label 0", image({0x23, 0x00})},  // labels have no operand-less form
      {"push label 0x1234", image({0x13, 0x34, 0x12})},
      {"push label 0xFFFFFFFF", image({0x03, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"push str 7", image({0x22, 0x07})},
      {"push str 0x10000", image({0x02, 0x00, 0x00, 0x01, 0x00})},
      {"gosub 9", image({0x26, 0x09})},
      {"gosub 0x10000", image({0x06, 0x00, 0x00, 0x01, 0x00})},
  });
}

// A name and its number give the same bytes: "goto" and "call 1" are both C2. The four commands
// with a one-byte form use it whether or not "call" is written, but a width suffix forces the
// general form, so "goto.16" spells out its number as 15 01 00. Number 0 has no short form and
// keeps its operand byte, unlike "push 0".
TEST(AsmEncoding, CommandsByNameAndNumber) {
  expect_encodings({
      {"goto", image({0xC2})},
      {"ifgoto", image({0xC1})},
      {"global", image({0xC0})},
      {"return", image({0xC3})},
      {"call goto", image({0xC2})},
      {"call 1", image({0xC2})},
      {"cmd 34", image({0xC0})},
      {"call.8 goto", image({0x25, 0x01})},
      {"goto.16", image({0x15, 0x01, 0x00})},
      {"return.32", image({0x05, 0x11, 0x00, 0x00, 0x00})},
      {"call nifgoto", image({0x25, 0x03})},
      {"call 0", image({0x25, 0x00})},
      {"call abs", image({0x25, 0x80})},
      {"call wait", image({0x15, 0x00, 0x01})},
      {"call bmpload", image({0x15, 0x01, 0x02})},
      {"call bmploadbg", image({0x15, 0x26, 0x02})},
      {"cmd zcopy", image({0x15, 0x15, 0x02})},
      {"cmd spset", image({0x15, 0x01, 0x03})},
      {"call fopen", image({0x15, 0x00, 0x04})},
      {"call midiplay", image({0x15, 0x00, 0x05})},
      {"call 70000", image({0x05, 0x70, 0x11, 0x01, 0x00})},
      {"call -1", image({0x05, 0xFF, 0xFF, 0xFF, 0xFF})},
  });
}

// An operator is one opcode byte without an operand. One can also be given by its number, as 0x82
// is here; 0xBF is the top of the range that is accepted.
TEST(AsmEncoding, Operators) {
  expect_encodings({
      {"op ==", image({0x80})},    {"op !=", image({0x81})}, {"op >=", image({0x83})}, {"op <=", image({0x84})},
      {"op <<", image({0x85})},    {"op >>", image({0x86})}, {"op &&", image({0x87})}, {"op ||", image({0x88})},
      {"op +", image({0x89})},     {"op -", image({0x8A})},  {"op *", image({0x8B})},  {"op /", image({0x8C})},
      {"op %", image({0x8D})},     {"op >", image({0x8E})},  {"op <", image({0x8F})},  {"op &", image({0x90})},
      {"op |", image({0x91})},     {"op ^", image({0x92})},  {"op ;", image({0x95})},  {"op =", image({0x97})},
      {"op minus", image({0x98})}, {"op +=", image({0x99})}, {"op -=", image({0x9A})}, {"op ++", image({0x9B})},
      {"op --", image({0x9C})},    {"op \\", image({0x9D})}, {"op 0x82", image({0x82})}, {"op 0xBF", image({0xBF})},
  });
}

// Data directives accept the signed and the unsigned reading of a width, so 255 and -1 both store
// FF in a .byte. A label stands for its offset in the image: "here" is 0, and "there" is 8 because
// two 4-byte values come before it. The first line uses "there" before it is defined, so label
// values can't be filled in while that line is being read.
TEST(AsmEncoding, RawData) {
  expect_encodings({
      {".byte 0x04, 255, -1, 0", image({0x04, 0xFF, 0xFF, 0x00})},
      {".int16 0xBEEF, -2", image({0xEF, 0xBE, 0xFE, 0xFF})},
      {".int32 -5, 0xFFFFFFFF", image({0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {".float 2.5, -1", image({0x00, 0x00, 0x20, 0x40, 0x00, 0x00, 0x80, 0xBF})},
      // Reals rounded to the nearest float, the largest and smallest normal ones and one
      // below them (denormal), on every build's C++ library.
      {".float 0.1, -0.1", image({0xCD, 0xCC, 0xCC, 0x3D, 0xCD, 0xCC, 0xCC, 0xBD})},
      {".float 3.4028235e38", image({0xFF, 0xFF, 0x7F, 0x7F})},
      {".float 1.17549435e-38", image({0x00, 0x00, 0x80, 0x00})},
      {".float 1e-40", image({0xC2, 0x16, 0x01, 0x00})},
      {"here: .int32 here, there\nthere: .int16 there", image({0, 0, 0, 0, 8, 0, 0, 0, 8, 0})},
  });
}

// Several labels may share one offset: "a" and "b" are both 0, so both pushes encode as 23 00.
// Carriage returns and the byte-order mark must leave no trace in the image, and an empty source
// is valid and gives an empty image.
TEST(AsmEncoding, LayoutOfAWholeLine) {
  // Labels, a statement and a comment on one line; blank and comment-only lines.
  expect_encodings({
      {"a: b: push b  # the comment\n\n   # only a comment\n\tpush a", image({0x23, 0x00, 0x23, 0x00})},
      {"push 1\r\npush 2\r\n", image({0xD1, 0xD2})},
      {"\xEF\xBB\xBFpush 1", image({0xD1})},  // a byte-order mark
      {"", image({})},
  });
}

// In the .varbase case "a" gets 100, "b" skips 101 and gets 102, and "d" gets 103, although "c"
// claims 101 only after "b" was mentioned. Ids can therefore be handed out only once all
// declarations are known. The operand width depends on them too: "late" is 2000 (0x7D0), so its
// push needs the 16-bit form. A .var without a number is numbered like an undeclared name.
TEST(AsmEncoding, VariableNames) {
  // Declared ids are kept; the others are numbered from .varbase (default 0) in order of
  // first mention, skipping the declared ones.
  expect_encodings({
      {".var score 12\npush $score\npush var $score", image({0x27, 0x0C, 0x27, 0x0C})},
      {"push $a\npush $b\npush $a", image({0x27, 0x00, 0x27, 0x01, 0x27, 0x00})},
      {".varbase 100\npush $a\npush $b\n.var c 101\npush $c\npush $d",
       image({0x27, 0x64, 0x27, 0x66, 0x27, 0x65, 0x27, 0x67})},
      {"push $late\n.var late 2000", image({0x17, 0xD0, 0x07})},
      {".var first\n.var fixed 0\npush $first", image({0x27, 0x01})},
  });
}

}  // namespace
}  // namespace kobu::tools::assembly

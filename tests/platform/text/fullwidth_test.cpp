#include "platform/text/fullwidth.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/text/text_encoding.h"
#include "tests/support/bytes.h"

namespace kobu::platform {
namespace {

using kobu::testing::bytes;

// UTF-8 of a code point below U+10000 at or above U+0800 (all full-width forms are).
std::string utf8_bmp(char32_t cp) {
  return bytes({static_cast<int>(0xE0 | cp >> 12), static_cast<int>(0x80 | (cp >> 6 & 0x3F)),
                static_cast<int>(0x80 | (cp & 0x3F))});
}

std::string code_bytes(std::uint16_t code) { return bytes({code >> 8, code & 0xFF}); }

// The entries that are not simply the FULLWIDTH FORMS block: JIS reads the quotes as
// curly quotes, 0x5C as yen and 0x7E as overline.
TEST(Fullwidth, AsciiExceptions) {
  struct Case {
    unsigned char b;
    std::uint16_t code;
    const char* utf8;
  };
  const Case kCases[] = {
      {' ', 0x8140, "　"}, {'"', 0x8168, "”"}, {'\'', 0x8166, "’"}, {'`', 0x8165, "‘"},
      {'\\', 0x818F, "￥"}, {'~', 0x8150, "￣"}, {'-', 0x817C, "－"}, {'|', 0x8162, "｜"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(fullwidth_code(c.b), c.code) << c.b;
    EXPECT_EQ(cp932_to_utf8(code_bytes(c.code)), c.utf8) << c.b;
  }
}

TEST(Fullwidth, EveryAsciiEntryDecodesToItsFullwidthForm) {
  for (int b = 0x20; b <= 0x7E; ++b) {
    char32_t expected = 0;
    switch (b) {
      case ' ': expected = 0x3000; break;
      case '"': expected = 0x201D; break;
      case '\'': expected = 0x2019; break;
      case '`': expected = 0x2018; break;
      case '\\': expected = 0xFFE5; break;
      case '~': expected = 0xFFE3; break;
      default:
        if (b >= '0' && b <= '9') {
          expected = 0xFF10 + (b - '0');
        } else if (b >= 'A' && b <= 'Z') {
          expected = 0xFF21 + (b - 'A');
        } else if (b >= 'a' && b <= 'z') {
          expected = 0xFF41 + (b - 'a');
        } else {
          expected = 0xFF01 + (b - '!');  // the rest of the punctuation
        }
    }
    const std::uint16_t code = fullwidth_code(static_cast<unsigned char>(b));
    ASSERT_NE(code, 0) << b;
    EXPECT_EQ(cp932_to_utf8(code_bytes(code)), utf8_bmp(expected)) << static_cast<char>(b);
  }
}

TEST(Fullwidth, EveryKatakanaEntryDecodesToItsFullwidthForm) {
  // In half-width order 0xA1-0xDF; every character is three bytes of UTF-8.
  const std::string kFull =
      "。「」、・ヲァィゥェォャュョッー"
      "アイウエオカキクケコサシスセソタチツテト"
      "ナニヌネノハヒフヘホマミムメモヤユヨ"
      "ラリルレロワン゛゜";
  ASSERT_EQ(kFull.size(), 63u * 3);
  for (int b = 0xA1; b <= 0xDF; ++b) {
    const std::string half(1, static_cast<char>(b));
    ASSERT_EQ(cp932_to_utf8(half), utf8_bmp(0xFF61 + (b - 0xA1))) << std::hex << b;
    const std::uint16_t code = fullwidth_code(static_cast<unsigned char>(b));
    ASSERT_NE(code, 0) << std::hex << b;
    EXPECT_EQ(cp932_to_utf8(code_bytes(code)), kFull.substr((b - 0xA1) * 3, 3)) << std::hex << b;
  }
  // Spot checks of the exact codes, at the places where the full-width order skips.
  struct Case {
    unsigned char b;
    std::uint16_t code;
  };
  const Case kCases[] = {{0xA6, 0x8392}, {0xAF, 0x8362}, {0xB0, 0x815B}, {0xC2, 0x8363},
                         {0xCB, 0x8371}, {0xD1, 0x8380}, {0xDC, 0x838F}, {0xDD, 0x8393}};
  for (const Case& c : kCases) EXPECT_EQ(fullwidth_code(c.b), c.code) << std::hex << int{c.b};
}

TEST(Fullwidth, OnlyPrintableAsciiAndKatakanaHaveAFullwidthForm) {
  for (int b = 0; b < 256; ++b) {
    const bool has_one = (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
    EXPECT_EQ(fullwidth_code(static_cast<unsigned char>(b)) != 0, has_one) << std::hex << b;
  }
}

TEST(Fullwidth, ToFullwidth) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case kCases[] = {
      {"1", bytes({0x82, 0x50})},
      {" ", bytes({0x81, 0x40})},
      {"42", bytes({0x82, 0x53, 0x82, 0x51})},
      {bytes({0x80}), bytes({0x80})},
      {bytes({0xFD, 0xA0, 0x7F}), bytes({0xFD, 0xA0, 0x7F})},
      {"A\nz", bytes({0x82, 0x60, '\n', 0x82, 0x9A})},
      {bytes({0xB1, 0xDE}), bytes({0x83, 0x41, 0x81, 0x4A})},  // ｱﾞ -> ア゛
      // Double-byte characters pass through whole, including a trail byte in ASCII range.
      {bytes({0x88, 0xA4, '1'}), bytes({0x88, 0xA4, 0x82, 0x50})},   // 愛1
      {bytes({0x83, 0x41}), bytes({0x83, 0x41})},                    // ア
      {bytes({'1', 0x81}), bytes({0x82, 0x50, 0x81})},               // lone lead at the end
      {bytes({0x81, '\n', '1'}), bytes({0x81, '\n', 0x82, 0x50})},   // lead without a trail
      {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(to_fullwidth(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kobu::platform

/*
 * Checks conversion between CP932 and UTF-8 against exact bytes, together with the byte-range
 * tests and case folding that depend on telling lead bytes from trail bytes. Decoding replaces
 * what it cannot read with U+FFFD. Encoding comes in two forms: the strict one gives no result if
 * anything in the text cannot be written, and the lossy one puts a replacement in its place and
 * goes on. Tables fix the edge cases, and a sweep over the double-byte range covers the rest.
 */
#include "platform/text/text_encoding.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>

namespace kobu::platform {
namespace {

using kobu::testing::bytes;

// The decoder's mark for unreadable input, U+FFFD in UTF-8. It is a std::string so that it can be
// joined to literals with +.
const std::string kFFFD = "\xEF\xBF\xBD";

TEST(TextEncoding, LeadAndTrailByteRanges) {
  struct Case {
    unsigned char b;
    bool lead;
    bool trail;
  };
  // The rows sit on both sides of the range limits: leads are 0x81-0x9F and 0xE0-0xFC, trails
  // 0x40-0x7E and 0x80-0xFC. The ranges overlap, so a byte's role can be told only by reading from
  // the start of the text.
  const Case kCases[] = {
      {0x00, false, false}, {0x3F, false, false}, {0x40, false, true},  {0x7E, false, true},
      {0x7F, false, false}, {0x80, false, true},  {0x81, true, true},   {0x9F, true, true},
      {0xA0, false, true},  {0xA1, false, true},  {0xDF, false, true},  {0xE0, true, true},
      {0xFC, true, true},   {0xFD, false, false}, {0xFF, false, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(is_cp932_lead_byte(c.b), c.lead) << std::hex << int{c.b};
    EXPECT_EQ(is_cp932_trail_byte(c.b), c.trail) << std::hex << int{c.b};
  }
  // This also requires the function to stay usable in constant expressions.
  static_assert(is_cp932_lead_byte(0x88) && !is_cp932_lead_byte('A'));
}

TEST(TextEncoding, EverySingleByteDecodesAsExpected) {
  for (int b = 0; b < 256; ++b) {
    std::string expected;
    if (b < 0x80) {
      expected = std::string(1, static_cast<char>(b));  // 0x5C and 0x7E included: no yen here
    } else if (b >= 0xA1 && b <= 0xDF) {
      const int cp = 0xFF61 + (b - 0xA1);  // half-width katakana block, 3-byte UTF-8
      // For 0xA1 the code point is U+FF61, which gives the bytes EF BD A1.
      expected = bytes({0xE0 | cp >> 12, 0x80 | (cp >> 6 & 0x3F), 0x80 | (cp & 0x3F)});
    } else {
      expected = kFFFD;  // 0x80, 0xA0, 0xFD-0xFF, and every lead byte standing alone
    }
    EXPECT_EQ(cp932_to_utf8(std::string(1, static_cast<char>(b))), expected) << std::hex << b;
  }
}

TEST(TextEncoding, RoundTrips) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string cp932;
  };
  // Both directions are checked, so a row must hold the code the encoder prefers. Text with a NUL
  // is built with its length, since a plain literal would end at the first zero. The user-defined
  // area has 10 leads of 188 trails, 1880 codes, which is why it runs from U+E000 to U+E757.
  const Case kCases[] = {
      {"japanese", "起動しました",
       bytes({0x8B, 0x4E, 0x93, 0xAE, 0x82, 0xB5, 0x82, 0xDC, 0x82, 0xB5, 0x82, 0xBD})},
      {"ideographic space", "\xE3\x80\x80", bytes({0x81, 0x40})},
      {"ascii with backslash and tilde", "C:\\a~b", "C:\\a~b"},
      {"nul and controls", std::string("\0\t\r\n\x7F", 5), std::string("\0\t\r\n\x7F", 5)},
      {"half-width katakana", "｡ｱｲｳﾞﾟ", bytes({0xA1, 0xB1, 0xB2, 0xB3, 0xDE, 0xDF})},
      {"mixed", "A漢字b\n", bytes({'A', 0x8A, 0xBF, 0x8E, 0x9A, 'b', '\n'})},
      {"nec circled one", "①", bytes({0x87, 0x40})},
      {"ibm small roman one", "ⅰ", bytes({0xFA, 0x40})},
      {"ibm kanji", "\xE4\xB8\xA8", bytes({0xFA, 0x68})},  // U+4E28
      {"last kanji", "黑", bytes({0xFC, 0x4B})},
      {"user-defined first", "\xEE\x80\x80", bytes({0xF0, 0x40})},  // U+E000
      {"user-defined last", "\xEE\x9D\x97", bytes({0xF9, 0xFC})},   // U+E757
      {"empty", "", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8) << c.what;
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::optional<std::string>(c.cp932)) << c.what;
    // When the whole text can be written, the lossy form must agree with the strict one.
    EXPECT_EQ(utf8_to_cp932_lossy(c.utf8), c.cp932) << c.what;
  }
}

// Characters that several codes decode to are written back with the code the C library's
// converter prefers.
TEST(TextEncoding, DuplicateCodesEncodeToThePreferredCode) {
  struct Case {
    std::string cp932;
    const char* utf8;
    std::string preferred;
  };
  const Case kCases[] = {
      {bytes({0x87, 0x90}), "≒", bytes({0x81, 0xE0})},             // NEC row 13 -> JIS row 2
      {bytes({0x87, 0x9A}), "∵", bytes({0x81, 0xE6})},
      {bytes({0xFA, 0x5B}), "∵", bytes({0x81, 0xE6})},             // IBM -> JIS row 2
      {bytes({0xFA, 0x4A}), "Ⅰ", bytes({0x87, 0x54})},             // IBM -> NEC row 13
      {bytes({0xFA, 0x54}), "\xEF\xBF\xA2", bytes({0x81, 0xCA})},  // U+FFE2 not sign
      {bytes({0xEE, 0xEF}), "ⅰ", bytes({0xFA, 0x40})},             // NEC-selected IBM -> IBM
      {bytes({0xED, 0x4C}), "\xE4\xB8\xA8", bytes({0xFA, 0x68})},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8) << c.utf8;
    // Only the way back differs from the input: 0xFA 0x5B decodes to ∵, which is written as 0x81
    // 0xE6.
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::optional<std::string>(c.preferred)) << c.utf8;
  }
}

// The JIS readings of a few characters are accepted on the way in; decoding gives the
// Microsoft reading, so these do not round-trip.
TEST(TextEncoding, OneWayEncodings) {
  struct Case {
    const char* utf8;
    std::string cp932;
    const char* decoded;
  };
  const Case kCases[] = {
      {"\xC2\xA5", "\\", "\\"},                                    // U+00A5 yen sign
      {"\xE2\x80\xBE", "~", "~"},                                  // U+203E overline
      {"\xE3\x80\x9C", bytes({0x81, 0x60}), "\xEF\xBD\x9E"},       // wave dash -> U+FF5E
      {"\xE2\x88\x92", bytes({0x81, 0x7C}), "\xEF\xBC\x8D"},       // minus sign -> U+FF0D
      {"\xE2\x80\x94", bytes({0x81, 0x5C}), "\xE2\x80\x95"},       // em dash -> U+2015
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::optional<std::string>(c.cp932)) << c.utf8;
    // Decoding starts from the encoded bytes: the yen sign becomes 0x5C, and that byte reads back
    // as a backslash.
    EXPECT_EQ(cp932_to_utf8(c.cp932), c.decoded) << c.utf8;
  }
}

TEST(TextEncoding, InvalidCp932BecomesReplacementCharacter) {
  struct Case {
    const char* what;
    std::string cp932;
    std::string utf8;
  };
  // How much input one mark replaces matters here. A lead without a valid trail gives up only
  // itself, so the newline after 0x81 survives. A well-formed pair with no character is consumed
  // whole: 0x85 0x40 'z' gives one mark and then z, not a stray "@".
  const Case kCases[] = {
      {"0x80", bytes({'a', 0x80, 'b'}), "a" + kFFFD + "b"},
      {"0xA0", bytes({0xA0}), kFFFD},
      {"0xFD-0xFF", bytes({0xFD, 0xFE, 0xFF}), kFFFD + kFFFD + kFFFD},
      {"lone lead at end", bytes({'A', 0x81}), "A" + kFFFD},
      {"lead before newline", bytes({0x81, '\n', 'x'}), kFFFD + "\nx"},
      {"lead before space", bytes({0x88, ' ', 'A'}), kFFFD + " A"},
      {"lead before 0x7F", bytes({0x81, 0x7F}), kFFFD + "\x7F"},
      {"lead before 0xFD", bytes({0x81, 0xFD, 'A'}), kFFFD + kFFFD + "A"},
      {"unassigned row", bytes({0x85, 0x40, 'z'}), kFFFD + "z"},
      {"unassigned gap", bytes({0xEB, 0x40}), kFFFD},
      {"unassigned cell", bytes({0x81, 0xAD}), kFFFD},
      {"past last kanji", bytes({0xFC, 0x4C}), kFFFD},
  };
  for (const Case& c : kCases) EXPECT_EQ(cp932_to_utf8(c.cp932), c.utf8) << c.what;
}

TEST(TextEncoding, UnrepresentableCharacters) {
  struct Case {
    const char* utf8;
    std::string lossy;
  };
  const Case kCases[] = {
      {"café", "caf?"},
      {"\xEF\xBF\xBD", "?"},       // U+FFFD itself has no CP932 code
      {"한국", "??"},
      {"a\xF0\x9F\x98\x80z", "a?z"},  // U+1F600, one replacement for the whole character
      {"©1", "?1"},
  };
  for (const Case& c : kCases) {
    // One unwritable character is enough to lose the whole strict result, as in "©1", where the
    // digit alone would be fine.
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::nullopt) << c.utf8;
    EXPECT_EQ(utf8_to_cp932_lossy(c.utf8), c.lossy) << c.utf8;
  }
  // The replacement can be chosen by the caller. The two UTF-8 bytes of é become one "*", and the
  // text after it is converted as usual.
  EXPECT_EQ(utf8_to_cp932_lossy("é起", '*'), "*" + bytes({0x8B, 0x4E}));
}

TEST(TextEncoding, MalformedUtf8) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string lossy;
  };
  // Replacements are counted by broken sequence. A prefix that is valid as far as it goes counts
  // once: 0xE3 0x81 before 'B' gives one "?". In 0xE0 0x80 0xAF the second byte may not follow
  // 0xE0, so all three bytes are replaced one by one. The byte that breaks a sequence is read
  // again as a possible start, which saves the あ in the last row.
  const Case kCases[] = {
      {"stray continuation", bytes({'a', 0x80, 'b'}), "a?b"},
      {"overlong two-byte", bytes({0xC0, 0xAF}), "??"},
      {"overlong three-byte", bytes({0xE0, 0x80, 0xAF}), "???"},
      {"surrogate", bytes({0xED, 0xA0, 0x80}), "???"},
      {"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), "????"},
      {"invalid lead", bytes({0xF5, 'x'}), "?x"},
      {"truncated at end", bytes({'A', 0xE3, 0x81}), "A?"},
      {"truncated before ascii", bytes({0xE3, 0x81, 'B'}), "?B"},
      {"truncated four-byte", bytes({0xF0, 0x9F, 0x98, 'x'}), "?x"},
      {"lead then new lead", bytes({0xE3, 0xE3, 0x81, 0x82}), "?" + bytes({0x82, 0xA0})},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(utf8_to_cp932(c.utf8), std::nullopt) << c.what;
    EXPECT_EQ(utf8_to_cp932_lossy(c.utf8), c.lossy) << c.what;
  }
}

TEST(TextEncoding, SjisShorthandIsLossyConversion) {
  EXPECT_EQ(sjis("起動"), bytes({0x8B, 0x4E, 0x93, 0xAE}));
  // Half-width katakana stay single bytes, so ｾｰﾌﾞ takes four bytes; sjis() does not widen them.
  EXPECT_EQ(sjis("ｾｰﾌﾞ済み"), bytes({0xBE, 0xB0, 0xCC, 0xDE, 0x8D, 0xCF, 0x82, 0xDD}));
  EXPECT_EQ(sjis("naïve"), "na?ve");
}

// Every valid code decodes to one character whose encoding decodes back to the same
// character (the code itself may change where duplicates exist).
TEST(TextEncoding, EveryValidDoubleByteCodeSurvivesAFullCycle) {
  int valid = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_cp932_lead_byte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code = bytes({lead, trail});
      const std::string utf8 = cp932_to_utf8(code);
      // The trail is always in range here, so a lone U+FFFD means an unassigned code, which is
      // skipped rather than failed.
      if (utf8 == kFFFD) continue;
      // The count guards against a decoder that rejects everything: all codes would be skipped and
      // the loop would pass without testing anything.
      ++valid;
      const std::optional<std::string> back = utf8_to_cp932(utf8);
      ASSERT_TRUE(back.has_value()) << std::hex << lead << ' ' << trail;
      // A double-byte character must not shrink to a single byte on the way back, as a full-width
      // form turned into ASCII would.
      ASSERT_EQ(back->size(), 2u) << std::hex << lead << ' ' << trail;
      // Characters are compared, not codes: 0xFA 0x4A comes back as 0x87 0x54, and both decode to
      // Ⅰ.
      EXPECT_EQ(cp932_to_utf8(*back), utf8) << std::hex << lead << ' ' << trail;
    }
  }
  // JIS X 0208 alone has 6879 characters; the tables must hold at least those.
  EXPECT_GT(valid, 6879);
}

TEST(TextEncoding, FoldCaseLeavesTrailBytesAlone) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Folding byte by byte would damage double-byte text: the trail 0x5A of ゼ equals 'Z' and would
  // become 0x7A, a different character. Full-width letters are left as they are, so ＡＺ does not
  // become lower case.
  const Case kCases[] = {
      {"ABC", "abc"},
      {"File.TXT", "file.txt"},
      {"@[\\]`az{", "@[\\]`az{"},  // the neighbours of A-Z stay
      {bytes({0x83, 0x41}), bytes({0x83, 0x41})},                              // ア
      {bytes({'A', 0x83, 0x5A, 'Z'}), bytes({'a', 0x83, 0x5A, 'z'})},          // AゼZ
      {bytes({0x82, 0x60, 0x82, 0x79}), bytes({0x82, 0x60, 0x82, 0x79})},      // ＡＺ
      {bytes({0xB1, 'Q'}), bytes({0xB1, 'q'})},                                // ｱQ
      {bytes({0x81, '\n', 'A'}), bytes({0x81, '\n', 'a'})},  // broken lead owns no letter
      {bytes({'X', 0x81}), bytes({'x', 0x81})},
      {"", ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(cp932_fold_case(c.in), c.out) << c.in;
}

// Binary mode keeps line ends as they are in the file, which the exact comparisons need. A file
// that cannot be opened gives nullopt, an empty one an empty string.
std::optional<std::string> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TextEncoding, RealShiftJisFileRoundTrips) {
  const char* const kSjis = "/usr/share/vim/vim90/tutor/tutor.ja.sjis";
  const std::optional<std::string> sjis_text = read_file(kSjis);
  // The sample belongs to another package, so its absence skips the test instead of failing it.
  if (!sjis_text) GTEST_SKIP() << kSjis << " is not installed (comes with vim-runtime)";
  const std::string utf8 = cp932_to_utf8(*sjis_text);
  EXPECT_EQ(utf8.find(kFFFD), std::string::npos);
  // The bytes must match exactly, which holds only while the file uses the encoder's preferred
  // codes.
  EXPECT_EQ(utf8_to_cp932(utf8), sjis_text);
  // The UTF-8 edition is an independent check on the decoder; without it the round trip above
  // still counts.
  if (const auto utf8_text = read_file("/usr/share/vim/vim90/tutor/tutor.ja.utf-8")) {
    EXPECT_EQ(utf8, *utf8_text);
  }
}

}  // namespace
}  // namespace kobu::platform

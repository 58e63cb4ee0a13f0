/*
 * Checks how message text is cut into lines and runs, using a measuring function passed in by the
 * caller. A run has its text and its x offset in the line, and a line has its runs and its total
 * width. With the fixed pitch used here, the expected numbers can be counted by hand.
 */
#include "platform/sdl/message_box_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kobu::platform::sdl {
namespace {

// A fixed-pitch face as the dialogs' gothic one is at 16 pixels: 8 for a single-byte
// character, 16 for a Japanese one.
float pitch(std::string_view character) { return character.size() == 1 ? 8.0f : 16.0f; }

std::vector<TextLine> lay_out(std::string_view text, float max_width = 600) {
  // Tab stops stand 64 apart. The default width of 600 is wide enough that none of the lines in
  // the first table wraps.
  return lay_out_box_text(text, pitch, 64, max_width);
}

TextLine line(std::vector<TextRun> runs, float width) { return {std::move(runs), width}; }

TEST(MessageBoxText, LineBreaksAndTabStops) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<TextLine> lines;
  };
  const Case kCases[] = {
      {"one line", "終了します", {line({{"終了します", 0}}, 80)}},
      {"line feeds", "一行目\n二行目", {line({{"一行目", 0}}, 48), line({{"二行目", 0}}, 48)}},
      {"CR LF and a lone CR", "a\r\nb\rc", {line({{"a", 0}}, 8), line({{"b", 0}}, 8), line({{"c", 0}}, 8)}},
      {"empty lines stay", "a\n\nb\n", {line({{"a", 0}}, 8), line({}, 0), line({{"b", 0}}, 8), line({}, 0)}},
      {"empty text", "", {line({}, 0)}},
      {"tab to the next stop", "名前\t値", {line({{"名前", 0}, {"値", 64}}, 80)}},
      {"a run that reaches a stop goes to the one after", "12345678\tx", {line({{"12345678", 0}, {"x", 128}}, 136)}},
      {"tabs in a row", "a\t\tb", {line({{"a", 0}, {"b", 128}}, 136)}},
      {"a tab first and last", "\ta\t", {line({{"a", 64}}, 128)}},
      {"columns line up", "x\t1\nlonger\t2",
       {line({{"x", 0}, {"1", 64}}, 72), line({{"longer", 0}, {"2", 64}}, 72)}},
  };
  // A tab moves to the next stop beyond the current position: after 32 units it goes to 64, but
  // after exactly 64 it goes to 128. It makes no run of its own, yet counts in the width even at
  // the end of a line. A final line feed leaves an empty last line.
  for (const Case& c : kCases) EXPECT_EQ(lay_out(c.text), c.lines) << c.what;
}

TEST(MessageBoxText, LongLinesWrap) {
  struct Case {
    const char* what;
    const char* text;
    float max_width;
    std::vector<TextLine> lines;
  };
  // A full stop may not begin a line: in the closing mark case three characters fill the 48, so
  // the third moves down with the stop, leaving 32. In the tab case the stop at 64 lies past 48,
  // so the text after it starts the next line at 0.
  const Case kCases[] = {
      {"between words, leaving the space behind", "aaaa bbbb cccc", 80,
       {line({{"aaaa bbbb", 0}}, 72), line({{"cccc", 0}}, 32)}},
      {"at a space that does not fit", "aaaa bbbb", 32, {line({{"aaaa", 0}}, 32), line({{"bbbb", 0}}, 32)}},
      {"a word longer than a line is cut", "abcdefghij", 40, {line({{"abcde", 0}}, 40), line({{"fghij", 0}}, 40)}},
      {"between any two Japanese characters", "あいうえおかき", 48,
       {line({{"あいう", 0}}, 48), line({{"えおか", 0}}, 48), line({{"き", 0}}, 16)}},
      {"a closing mark stays with the character before", "あいう。えお", 48,
       {line({{"あい", 0}}, 32), line({{"う。え", 0}}, 48), line({{"お", 0}}, 16)}},
      {"an opening bracket goes with what follows", "あい「う」", 48,
       {line({{"あい", 0}}, 32), line({{"「う」", 0}}, 48)}},
      {"Latin after Japanese breaks between them", "ファイルabc", 72,
       {line({{"ファイル", 0}}, 64), line({{"abc", 0}}, 24)}},
      {"a tab past the edge breaks the line", "abcd\tef", 48, {line({{"abcd", 0}}, 32), line({{"ef", 0}}, 16)}},
      {"a line always takes one character", "あい", 8, {line({{"あ", 0}}, 16), line({{"い", 0}}, 16)}},
      {"each line of the text wraps on its own", "aaaa bbbb\ncc", 40,
       {line({{"aaaa", 0}}, 32), line({{"bbbb", 0}}, 32), line({{"cc", 0}}, 16)}},
  };
  // The space at a break belongs to neither line. A character of 16 is still placed in a width of
  // 8, since otherwise the layout would never get past it.
  for (const Case& c : kCases) EXPECT_EQ(lay_out(c.text, c.max_width), c.lines) << c.what;
}

}  // namespace
}  // namespace kobu::platform::sdl

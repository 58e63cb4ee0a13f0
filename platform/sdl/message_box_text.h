#pragma once
// The text of a message box laid out in lines, as Windows draws it: line feeds (and CR LF,
// and a lone CR) end lines, a tab moves on to the next tab stop, and a line wider than the
// box may be wraps, between words or between two Japanese characters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::platform::sdl {

// A piece of a line between tabs, `x` pixels from the line's left edge.
struct TextRun {
  std::string text;  // UTF-8
  float x = 0;
  bool operator==(const TextRun&) const = default;
};

struct TextLine {
  std::vector<TextRun> runs;  // none for an empty line
  float width = 0;            // up to the end of the last character or tab
  bool operator==(const TextLine&) const = default;
};

// How far one character (UTF-8) moves the pen.
using CharacterAdvance = std::function<float(std::string_view character)>;

// Tab stops stand every `tab_width` pixels; a line wraps before it grows wider than
// `max_width`. A wrapped line leaves the spaces it broke at behind, and a character that
// may not start a line (closing brackets, "、", "。", small kana, ...) stays with the one
// before it unless the word is too long for a line of its own.
std::vector<TextLine> lay_out_box_text(std::string_view utf8, const CharacterAdvance& advance, float tab_width,
                                       float max_width);

}  // namespace kobu::platform::sdl

#include "platform/sdl/message_box_text.h"

#include <cmath>

namespace kobu::platform::sdl {
namespace {

struct Glyph {
  std::string_view bytes;
  char32_t code = 0;
};

// Characters a line may not start with, and ones it may not end with.
constexpr std::u32string_view kNoLineStart =
    U"、。，．・：；？！ー）」』】〕〉》ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々,.)]}!?:;";
constexpr std::u32string_view kNoLineEnd = U"（「『【〔〈《([{";

std::size_t sequence_length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The characters of one line. The text comes from our own conversion and is well formed;
// a broken sequence is taken a byte at a time all the same.
std::vector<Glyph> glyphs_of(std::string_view line) {
  std::vector<Glyph> glyphs;
  for (std::size_t at = 0; at < line.size();) {
    const auto lead = static_cast<unsigned char>(line[at]);
    std::size_t length = sequence_length(lead);
    if (at + length > line.size()) length = 1;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(line[at + k]) & 0x3F);
    glyphs.push_back({line.substr(at, length), code});
    at += length;
  }
  return glyphs;
}

bool is_blank(char32_t c) { return c == ' ' || c == '\t' || c == U'\u3000'; }

// Japanese text has no spaces between words: a line may break between any two of its
// characters, but not inside a run of Latin letters and digits.
bool is_wide(char32_t c) { return c >= 0x2E80; }

bool may_break_before(const std::vector<Glyph>& glyphs, std::size_t i) {
  const char32_t before = glyphs[i - 1].code, at = glyphs[i].code;
  if (is_blank(before)) return !is_blank(at);
  if (is_blank(at)) return false;
  if (!is_wide(before) && !is_wide(at)) return false;
  return kNoLineStart.find(at) == std::u32string_view::npos && kNoLineEnd.find(before) == std::u32string_view::npos;
}

// One line of the text (no line breaks in it), wrapped into as many as it needs.
void lay_out_line(std::string_view text, const CharacterAdvance& advance, float tab_width, float max_width,
                  std::vector<TextLine>& lines) {
  const std::vector<Glyph> glyphs = glyphs_of(text);
  const std::size_t count = glyphs.size();
  std::vector<float> start(count), end(count);
  std::size_t from = 0;
  do {
    std::size_t stop = count, next = count, last_break = from;
    bool wrapped = false;
    float x = 0;
    for (std::size_t i = from; i < count; ++i) {
      const float after = glyphs[i].code == '\t' ? (std::floor(x / tab_width) + 1) * tab_width
                                                 : x + advance(glyphs[i].bytes);
      // A line always takes its first character, however wide.
      if (after > max_width && i > from) {
        stop = next = is_blank(glyphs[i].code) || last_break == from ? i : last_break;
        wrapped = true;
        break;
      }
      start[i] = x;
      end[i] = x = after;
      if (i + 1 < count && may_break_before(glyphs, i + 1)) last_break = i + 1;
    }
    if (wrapped) {
      while (stop > from && is_blank(glyphs[stop - 1].code)) --stop;
      while (next < count && is_blank(glyphs[next].code)) ++next;
    }

    TextLine line;
    bool new_run = true;
    for (std::size_t i = from; i < stop; ++i) {
      if (glyphs[i].code == '\t') {
        new_run = true;
        continue;
      }
      if (new_run) line.runs.push_back({{}, start[i]});
      new_run = false;
      line.runs.back().text += glyphs[i].bytes;
    }
    line.width = stop > from ? end[stop - 1] : 0;
    lines.push_back(std::move(line));
    from = next;
  } while (from < count);
}

}  // namespace

std::vector<TextLine> lay_out_box_text(std::string_view utf8, const CharacterAdvance& advance, float tab_width,
                                       float max_width) {
  std::vector<TextLine> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t brk = utf8.find_first_of("\r\n", from);
    lay_out_line(utf8.substr(from, brk == std::string_view::npos ? std::string_view::npos : brk - from), advance,
                 tab_width, max_width, lines);
    if (brk == std::string_view::npos) break;
    from = brk + (utf8.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace kobu::platform::sdl

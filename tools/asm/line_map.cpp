/*
 * Writes a line map as text, reads it back and answers lookups in it by offset, line or path. The
 * reader keeps the conditions the lookups rest on: places ascend by offset and refer only to
 * sources already read. Only a wrong or absent header makes it give up; a record that breaks a
 * condition is dropped on its own.
 */
#include "tools/asm/line_map.h"

#include <algorithm>
#include <charconv>

namespace kobu::tools::assembly {
namespace {

constexpr std::string_view kHeader = "kobu line map 1";

// The next blank-separated word of `rest`, taken off it.
std::string_view word(std::string_view& rest) {
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view w = rest.substr(0, end);
  rest.remove_prefix(end);
  return w;
}

// The whole word has to be the number, so "12x" is refused although from_chars would read the 12.
template <typename T>
bool number(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// What is left of the line after one blank.
std::string_view tail(std::string_view rest) { return rest.empty() ? rest : rest.substr(1); }

}  // namespace

// Finds the first place beyond the offset and steps back one. With places at 0, 5 and 9, offset 7
// finds 9 and returns 5; an offset before the first place gives null. The pointer goes into places
// and lasts only while that vector is unchanged.
const LineMap::Place* LineMap::place_of(std::int64_t offset) const {
  auto it = std::upper_bound(places.begin(), places.end(), offset,
                             [](std::int64_t o, const Place& p) { return o < p.offset; });
  return it == places.begin() ? nullptr : &*(it - 1);
}

// Looks at every place, since the order by offset says nothing about lines. The nearest line wins,
// and among places on that line the lowest offset.
std::optional<LineMap::Place> LineMap::first_at_or_after(std::size_t source, int line) const {
  std::optional<Place> best;
  for (const Place& p : places) {
    if (p.source != source || p.line < line) continue;
    if (!best || p.line < best->line || (p.line == best->line && p.offset < best->offset)) best = p;
  }
  return best;
}

std::optional<std::size_t> LineMap::source_index(std::string_view path) const {
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i] == path) return i;
  return std::nullopt;
}

// Sources go first because the reader checks the index of each "at" record against the sources it
// already has.
std::string line_map_text(const LineMap& map) {
  std::string s(kHeader);
  s += '\n';
  for (std::size_t i = 0; i < map.sources.size(); ++i) s += "source " + std::to_string(i) + " " + map.sources[i] + "\n";
  for (const LineMap::Place& p : map.places)
    s += "at " + std::to_string(p.offset) + " " + std::to_string(p.source) + " " + std::to_string(p.line) + "\n";
  for (const LineMap::Name& n : map.labels) s += "label " + std::to_string(n.value) + " " + n.name + "\n";
  for (const LineMap::Name& n : map.variables) s += "var " + std::to_string(n.value) + " " + n.name + "\n";
  return s;
}

std::optional<LineMap> parse_line_map(std::string_view text) {
  LineMap map;
  bool first = true;
  while (!text.empty()) {
    const std::size_t nl = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, nl);
    // A last line without a newline has nl equal to the size, and nl + 1 would remove more than
    // there is.
    text.remove_prefix(std::min(nl + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != kHeader) return std::nullopt;
      first = false;
      continue;
    }
    std::string_view rest = line;
    const std::string_view kind = word(rest);
    if (kind == "source") {
      std::size_t index = 0;
      // An index is accepted only if it is the next one, which keeps each source at the position
      // its number names.
      if (number(word(rest), index) && index == map.sources.size()) map.sources.emplace_back(tail(rest));
    } else if (kind == "at") {
      LineMap::Place p;
      // A place that goes back in offset is skipped, since place_of searches by halving and needs
      // ascending order.
      if (number(word(rest), p.offset) && number(word(rest), p.source) && number(word(rest), p.line) &&
          p.source < map.sources.size() && (map.places.empty() || map.places.back().offset <= p.offset))
        map.places.push_back(p);
    } else if (kind == "label" || kind == "var") {
      LineMap::Name n;
      if (number(word(rest), n.value)) {
        n.name = std::string(tail(rest));
        (kind == "label" ? map.labels : map.variables).push_back(std::move(n));
      }
    }
  }
  // Still set only when the text was empty and no header was seen.
  if (first) return std::nullopt;
  return map;
}

}  // namespace kobu::tools::assembly

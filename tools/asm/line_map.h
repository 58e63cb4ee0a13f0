#pragma once
// The line map kobu-asm writes beside an object file (NAME.o.map), so that a debugger can
// show the maker's own source lines, labels and variable names. The object file itself is
// not changed by it.
//
// The map is text, one record a line:
//   kobu line map 1
//   source INDEX PATH        a file read, INDEX from 0, PATH as an absolute path
//   at OFFSET INDEX LINE     the instruction at OFFSET comes from LINE of that source
//   label OFFSET NAME        a label and the offset it stands for
//   var ID NAME              a variable name and its id
// Records are in ascending order of offset (at, label); names run to the end of the line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kobu::tools::assembly {

struct LineMap {
  struct Place {
    std::int64_t offset = 0;
    std::size_t source = 0;
    int line = 0;
    friend bool operator==(const Place&, const Place&) = default;
  };
  struct Name {
    std::int64_t value = 0;  // an offset (labels) or an id (variables)
    std::string name;
    friend bool operator==(const Name&, const Name&) = default;
  };
  std::vector<std::string> sources;
  std::vector<Place> places;  // ascending offsets
  std::vector<Name> labels;   // ascending offsets
  std::vector<Name> variables;

  // The place of the instruction that holds `offset`: the last one at or before it.
  const Place* place_of(std::int64_t offset) const;
  // The offset of the first instruction of `line` in `source`, or of the first line after
  // it that has one; with the line it lands on.
  std::optional<Place> first_at_or_after(std::size_t source, int line) const;
  // The source index of a path, compared as given.
  std::optional<std::size_t> source_index(std::string_view path) const;

  friend bool operator==(const LineMap&, const LineMap&) = default;
};

std::string line_map_text(const LineMap& map);
// Nothing when the text is not a line map; records it cannot read are skipped, so a map
// written by a later version is read as far as it goes.
std::optional<LineMap> parse_line_map(std::string_view text);

}  // namespace kobu::tools::assembly

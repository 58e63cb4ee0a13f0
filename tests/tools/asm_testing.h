#pragma once
// Helpers shared by the assembler and disassembler tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/assembler.h"

namespace kobu::tools::assembly::testing {

// The bytes of a source that must assemble.
inline std::vector<std::uint8_t> assembled(std::string_view source) {
  const AssemblyResult r = assemble_source(source, "test.s");
  EXPECT_TRUE(r.ok()) << source << "\n" << r.error_text();
  return r.image;
}

// The error text of a source that must not assemble.
inline std::string errors_of(std::string_view source) {
  const AssemblyResult r = assemble_source(source, "test.s");
  EXPECT_FALSE(r.ok()) << source;
  EXPECT_TRUE(r.image.empty());
  return r.error_text();
}

inline std::vector<std::uint8_t> image(std::initializer_list<int> values) {
  std::vector<std::uint8_t> v;
  for (int b : values) v.push_back(static_cast<std::uint8_t>(b));
  return v;
}

// The statements of a disassembly: comments and indentation removed, empty lines dropped.
inline std::vector<std::string> statements(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    // A '#' inside a string literal is text; the disassembler's comments follow two blanks.
    bool quoted = false;
    std::size_t end = l.size();
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i] == '\\' && quoted) {
        ++i;
      } else if (l[i] == '"') {
        quoted = !quoted;
      } else if (l[i] == '#' && !quoted) {
        end = i;
        break;
      }
    }
    l.resize(end);
    const auto first = l.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    l = l.substr(first, l.find_last_not_of(' ') - first + 1);
    lines.push_back(l);
  }
  return lines;
}

}  // namespace kobu::tools::assembly::testing

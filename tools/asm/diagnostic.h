#pragma once
#include <cstddef>
#include <string>

namespace kobu::tools::assembly {

// A place in a source file; line 0 means the file as a whole.
struct SourceLocation {
  std::string file;
  int line = 0;
  // The line's place in the reading order of the whole run (an included file's lines come
  // where it is included), so that errors found in later passes can be reported in order.
  std::size_t order = 0;
};

// One error of an assembly, shown as "file:line: message".
struct Diagnostic {
  SourceLocation where;
  std::string message;

  std::string text() const {
    std::string s = where.file;
    if (where.line > 0) s += ":" + std::to_string(where.line);
    return s + ": " + message;
  }
};

}  // namespace kobu::tools::assembly

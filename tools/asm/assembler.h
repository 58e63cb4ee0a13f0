#pragma once
// The assembler: assembly text (docs/assembly.md) to the bytes of a script object file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/diagnostic.h"
#include "tools/asm/line_map.h"

namespace kobu::tools::assembly {

struct AssemblyOptions {
  // Searched in order for `.include` files not found beside the including file.
  std::vector<std::filesystem::path> include_dirs;
};

struct AssemblyResult {
  std::vector<std::uint8_t> image;  // empty when there are errors
  std::vector<Diagnostic> errors;
  std::vector<std::string> sources;  // every file read, the main file first
  LineMap line_map;                  // where each instruction came from (empty with errors)

  bool ok() const { return errors.empty(); }
  // Every error as "file:line: message", one a line.
  std::string error_text() const;
};

AssemblyResult assemble_file(const std::filesystem::path& path, const AssemblyOptions& options = {});

// `file_name` names the text in errors; includes are looked for beside it.
AssemblyResult assemble_source(std::string_view text, const std::string& file_name = "<input>",
                               const AssemblyOptions& options = {});

}  // namespace kobu::tools::assembly

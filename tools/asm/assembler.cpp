#include "tools/asm/assembler.h"

#include <algorithm>

#include "tools/asm/assembly_program.h"
#include "tools/asm/image_builder.h"
#include "tools/asm/source_parser.h"

namespace kobu::tools::assembly {
namespace {

AssemblyResult finish(Program& program) {
  AssemblyResult result;
  // The layout is checked even after mistakes in the text, so that one run reports them all.
  result.image = build_image(program, &result.line_map);
  if (!program.errors.empty()) {
    result.image.clear();
    result.line_map = {};
  }
  // Mistakes in the text and in the layout are found in two passes; the report reads
  // in the order the lines were read.
  std::stable_sort(program.errors.begin(), program.errors.end(),
                   [](const Diagnostic& a, const Diagnostic& b) { return a.where.order < b.where.order; });
  result.errors = std::move(program.errors);
  result.sources = std::move(program.sources);
  return result;
}

}  // namespace

// Every line ends in a newline, the last included; without errors the text is empty.
std::string AssemblyResult::error_text() const {
  std::string s;
  for (const Diagnostic& d : errors) s += d.text() + "\n";
  return s;
}

AssemblyResult assemble_file(const std::filesystem::path& path, const AssemblyOptions& options) {
  Program program;
  SourceParser(program, options.include_dirs).parse_file(path);
  return finish(program);
}

AssemblyResult assemble_source(std::string_view text, const std::string& file_name, const AssemblyOptions& options) {
  Program program;
  SourceParser(program, options.include_dirs).parse_text(text, file_name);
  return finish(program);
}

}  // namespace kobu::tools::assembly

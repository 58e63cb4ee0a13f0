/*
 * Assembles in two stages that share one Program: SourceParser fills it from a file or a text,
 * then finish builds the image and moves errors and sources into the result.
 */
#include "tools/asm/assembler.h"

#include "tools/asm/assembly_program.h"
#include "tools/asm/image_builder.h"
#include "tools/asm/source_parser.h"

namespace kobu::tools::assembly {
namespace {

AssemblyResult finish(Program& program) {
  AssemblyResult result;
  if (program.errors.empty()) result.image = build_image(program);
  // Tested again because build_image can add errors to the program; a result with errors carries
  // no image.
  if (!program.errors.empty()) result.image.clear();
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

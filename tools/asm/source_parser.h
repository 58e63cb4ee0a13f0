#pragma once
// Assembly source text to a Program: one statement per line, includes read in place.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/asm/assembly_program.h"
#include "tools/asm/line_scanner.h"

namespace kobu::tools::assembly {

class SourceParser {
 public:
  // `include_dirs` are searched, in order, for include files not found beside the file
  // that includes them.
  SourceParser(Program& program, std::vector<std::filesystem::path> include_dirs);

  // Parses a file; errors (also "cannot read") go to the program.
  void parse_file(const std::filesystem::path& path);
  // Parses text as if read from `file_name`; includes are looked for beside that name.
  void parse_text(std::string_view text, const std::string& file_name);

 private:
  void parse_line(std::string_view line, const SourceLocation& where, const std::filesystem::path& dir);
  void parse_statement(std::string_view mnemonic, LineScanner& s, const SourceLocation& where,
                       const std::filesystem::path& dir);
  void include(LineScanner& s, const std::filesystem::path& dir);
  void note_variable(const std::string& name, const SourceLocation& where);
  void note_variables(const StringText& text, const SourceLocation& where);
  void add(Item item);

  Program& program_;
  std::vector<std::filesystem::path> include_dirs_;
  std::vector<std::filesystem::path> open_files_;  // the include chain, for cycles
  std::size_t current_segment_ = 0;
  std::size_t lines_read_ = 0;
};

}  // namespace kobu::tools::assembly

#pragma once
// The reference of every command, generated from the command catalogue, so that the
// assembler's names and the documentation are one table (docs/commands.md).
#include <string>

namespace kobu::tools::assembly {

// docs/commands.md as Markdown.
std::string command_reference_markdown();

}  // namespace kobu::tools::assembly

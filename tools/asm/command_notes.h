#pragma once
// Longer notes for the commands whose arguments one line of the reference cannot explain
// (how a picture's alpha is stored, what a sprite's flags hold, how a click is read). The
// reference writes each after the table of its bank.
#include <cstdint>
#include <span>
#include <string_view>

namespace kobu::tools::assembly {

struct CommandNote {
  std::int32_t number;  // a command of the catalogue
  std::string_view heading;
  std::string_view text;  // Markdown, ending with a newline
};

// Ascending by number.
std::span<const CommandNote> command_notes();

}  // namespace kobu::tools::assembly

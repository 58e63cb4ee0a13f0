/*
 * Builds the whole command reference as one Markdown string from the catalogue, the bank ranges
 * and the notes. The fixed introduction comes first and ends inside an open table, which the
 * argument types fill. Then each bank gets a heading, a table of its commands and its notes.
 * Nothing is written to a file here; the caller decides where the string goes.
 */
#include "tools/asm/command_reference.h"

#include "tools/asm/command_catalogue.h"
#include "tools/asm/command_notes.h"

namespace kobu::tools::assembly {
namespace {

// Ends with a table's header rows, so the type rows must follow directly: a blank line between
// would end the table.
constexpr const char* kIntroduction =
    "# Commands and built-in functions\n"
    "\n"
    "<!-- Written by `kobu-asm --commands-md -o docs/commands.md` from the assembler's command\n"
    "     catalogue (tools/asm/command_catalogue.cpp) and its notes (tools/asm/command_notes.cpp);\n"
    "     edit those, not this file. -->\n"
    "\n"
    "Every numbered command a script can call, bank by bank. In assembly text\n"
    "([assembly.md](assembly.md)) a command is called by its name or number (`call spset`,\n"
    "`call 769`) after its arguments have been pushed in the order listed; the command takes\n"
    "them off the stack last first and pushes at most one result. Names marked (ours) are\n"
    "names the program itself never prints; they are the assembler's and the disassembler's.\n"
    "Numbers that are not listed have no command: a script calling one goes on, and the error\n"
    "log notes the number once.\n"
    "\n"
    "Frame arguments are frame numbers (0-8191), colours are 0xAARRGGBB integers, volumes are\n"
    "in hundredths of a decibel (0 full, -10000 silent) and pans run from -10000 (left) to\n"
    "10000 (right). The colour of text (`print`, `print2`) weights the text by its alpha byte,\n"
    "and an alpha byte of 0 counts as 255: 0x00FFFFFF is opaque white, as 0xFFFFFFFF is.\n"
    "Notes after a bank's table explain the commands whose arguments need more than a line.\n"
    "\n"
    "How an argument is taken:\n"
    "\n"
    "| type | the argument |\n"
    "|---|---|\n";

// A table cell: '|' would end it.
std::string cell(std::string_view text) {
  // `a|b` becomes `a\|b`, which Markdown shows as a plain bar within the cell.
  std::string s;
  for (const char c : text) {
    if (c == '|') s += '\\';
    s += c;
  }
  return s;
}

std::string name_cell(const CommandName& c) {
  // The dereference relies on `c` coming from the catalogue, whose numbers all have a spelling.
  // For 550 the spelling differs from the name, and the cell reads `bmploadbg`, printed `bmpload`.
  const std::string_view spelling = *command_spelling(c.number);
  std::string s = "`" + std::string(spelling) + "`";
  if (c.assigned) s += " (ours)";
  if (spelling != c.name) s += ", printed `" + std::string(c.name) + "`";
  return s;
}

std::string bank_heading(const CommandBankRange& bank) {
  std::string s = "## " + std::string(bank.title) + " (" + std::to_string(bank.first);
  // INT32_MAX as the last number marks the open-ended bank; a bank from 512 to 767 gives
  // "(512-767)".
  s += bank.last == INT32_MAX ? " and above, and every negative number)" : "-" + std::to_string(bank.last) + ")";
  return s + "\n\n| no. | name | arguments | result | effect |\n|---:|---|---|---|---|\n";
}

}  // namespace

std::string command_reference_markdown() {
  std::string md = kIntroduction;
  for (const ArgumentType& t : argument_types()) md += "| " + std::string(t.word) + " | " + cell(t.meaning) + " |\n";
  // The leading newline leaves a blank line that closes the type table.
  md +=
      "\n`[...]` marks an argument taken only in some cases, `...` after a name any number of\n"
      "them; a result marked \"only when\" is pushed only then.\n";
  for (const CommandBankRange& bank : command_bank_ranges()) {
    md += "\n" + bank_heading(bank);
    for (const CommandName& c : command_catalogue()) {
      // Both bounds are inclusive, and catalogue order is kept, so rows ascend by number.
      if (c.number < bank.first || c.number > bank.last) continue;
      md += "| " + std::to_string(c.number) + " | " + name_cell(c) + " | " +
            (c.arguments.empty() ? "-" : cell(c.arguments)) + " | " + (c.result.empty() ? "-" : cell(c.result)) +
            " | " + cell(c.effect) + " |\n";
    }
    for (const CommandNote& note : command_notes()) {
      if (note.number < bank.first || note.number > bank.last) continue;
      // The note's text brings its own final newline; the next heading starts with another, which
      // makes the blank line between them.
      md += "\n### " + std::to_string(note.number) + " `" + std::string(*command_spelling(note.number)) + "`: " +
            std::string(note.heading) + "\n\n" + std::string(note.text);
    }
  }
  return md;
}

}  // namespace kobu::tools::assembly

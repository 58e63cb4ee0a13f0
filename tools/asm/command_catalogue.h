#pragma once
// The names of the built-in commands and of the expression operators, as the assembler
// accepts them and the disassembler writes them. This is the one table the tools take
// names from; the engine's command banks carry the same {number, name} pairs.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kobu::tools::assembly {

// One built-in command. `name` is the name the program prints for the command in its
// messages. Commands the program never names carry a name of ours (`assigned` is true),
// lower-case and unique across every bank, so that scripts can call them by name too.
struct CommandName {
  std::int32_t number;
  std::string_view name;
  bool assigned;
  // The arguments in script order (pushed first, listed first; the command pops the last
  // one first), "type name" each, separated by ", ". The types are those of
  // argument_types(); "[...]" marks an argument taken only in some cases, "..." after the
  // name any number of them. Empty when the command takes none.
  std::string_view arguments = {};
  // What the command pushes; empty when it pushes nothing.
  std::string_view result = {};
  // What it does, in one line.
  std::string_view effect = {};
};

// How a command takes an argument off the parameter stack.
struct ArgumentType {
  std::string_view word;     // as written in CommandName::arguments
  std::string_view meaning;  // one line for the reference
};
std::span<const ArgumentType> argument_types();

// Every command of every bank, ascending by number. Numbers without a command are absent.
std::span<const CommandName> command_catalogue();

// The banks in number order: the first number, the last, and a title.
struct CommandBankRange {
  std::int32_t first;
  std::int32_t last;
  std::string_view title;
};
std::span<const CommandBankRange> command_bank_ranges();

// The catalogue entry of a number, or null when no bank defines that number.
const CommandName* find_command(std::int32_t number);

// The command a name selects in assembly text. A printed name shared by two numbers
// (`bmpload`, 513 and 550) selects the lower number; the other one is written with its
// alias (`bmploadbg`).
std::optional<std::int32_t> command_number(std::string_view name);

// How assembly text writes a command number: its name, or its alias when the name selects
// another number; nullopt for a number without a command (it is written as a number).
std::optional<std::string_view> command_spelling(std::int32_t number);

// One expression operator: opcode 0x80 + operator number, and its symbol in assembly text.
// Opcodes 0x80-0xBF without a symbol are written by number (`op 0x82`).
struct OperatorName {
  std::uint8_t opcode;
  std::string_view symbol;
};

std::span<const OperatorName> operator_catalogue();
std::optional<std::uint8_t> operator_opcode(std::string_view symbol);
std::optional<std::string_view> operator_symbol(std::uint8_t opcode);

}  // namespace kobu::tools::assembly

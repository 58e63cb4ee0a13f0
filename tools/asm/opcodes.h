#pragma once
// The bytecode's instruction encoding as both tools see it: one opcode byte, then an
// operand of 4, 2 or 1 byte(s), little-endian; 2- and 1-byte operands are unsigned.
#include <cstdint>
#include <optional>

namespace kobu::tools::assembly {

// Instruction families that exist with 32-, 16- and 8-bit operands. The 16-bit opcode is
// the 32-bit one + 0x10, the 8-bit opcode + 0x20.
enum class Family : std::uint8_t {
  Integer = 0x00,     // push Integer; 0xD0-0xD4 push 0-4 with no operand
  String = 0x02,      // push the string constant at an offset
  Label = 0x03,       // push Label
  Variable = 0x07,    // push VarRef
  Command = 0x05,     // call a command; 0xC0-0xC3 call 34, 2, 1, 17 with no operand
  Subroutine = 0x06,  // call the bytecode subroutine at a label
};

inline constexpr std::uint8_t kPushReal = 0x01;
inline constexpr std::uint8_t kPushVoid = 0x08;
inline constexpr std::uint8_t kSmallIntegerBase = 0xD0;  // 0xD0 + n pushes n, 0 <= n <= 4
inline constexpr std::int64_t kLargestSmallInteger = 4;
inline constexpr std::uint8_t kFirstOperator = 0x80;
inline constexpr std::uint8_t kLastOperator = 0xBF;

// The one-byte command calls, 0xC0 + index.
inline constexpr std::int32_t kShortcutCommands[] = {34, 2, 1, 17};
inline constexpr std::uint8_t kFirstShortcut = 0xC0;

// Operand sizes in bytes; 0 stands for the operand-less forms (0xD0-0xD4, 0xC0-0xC3).
inline constexpr int kNoOperand = 0;

constexpr std::uint8_t family_opcode(Family f, int operand_bytes) {
  const auto base = static_cast<std::uint8_t>(f);
  return operand_bytes == 4 ? base : operand_bytes == 2 ? base + 0x10 : base + 0x20;
}

struct FamilyOpcode {
  Family family;
  int operand_bytes;
};

// The family and operand size of a 32/16/8-bit family opcode.
constexpr std::optional<FamilyOpcode> decode_family_opcode(std::uint8_t opcode) {
  const int sizes[] = {4, 2, 1};
  for (int row = 0; row < 3; ++row) {
    const int base = opcode - row * 0x10;
    for (Family f : {Family::Integer, Family::String, Family::Label, Family::Variable, Family::Command,
                     Family::Subroutine}) {
      if (base == static_cast<int>(f)) return FamilyOpcode{f, sizes[row]};
    }
  }
  return std::nullopt;
}

// Index into kShortcutCommands of a command that has a one-byte call, or -1.
constexpr int shortcut_index(std::int64_t command) {
  for (int i = 0; i < 4; ++i) {
    if (kShortcutCommands[i] == command) return i;
  }
  return -1;
}

// The smallest unsigned operand that holds v: 1, 2 or 4 bytes (negative values need 4).
constexpr int unsigned_operand_bytes(std::int64_t v) {
  return v >= 0 && v <= 0xFF ? 1 : v >= 0 && v <= 0xFFFF ? 2 : 4;
}

// The operand size the assembler chooses for a value when no width is written: the
// operand-less form where one exists, else the smallest operand that holds the value.
constexpr int shortest_operand_bytes(Family f, std::int64_t v) {
  if (f == Family::Integer && v >= 0 && v <= kLargestSmallInteger) return kNoOperand;
  if (f == Family::Command && shortcut_index(v) >= 0) return kNoOperand;
  return unsigned_operand_bytes(v);
}

}  // namespace kobu::tools::assembly

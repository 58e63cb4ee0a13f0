#pragma once
// The disassembler: the bytes of a script object file back to assembly text.
#include <cstdint>
#include <span>
#include <string>

namespace kobu::tools::assembly {

// Assembly text that assembles to exactly `image`. Code is followed from offset 0 and from
// every label and subroutine target inside the image; string records are decoded where
// the string opcodes point; all other bytes are written as `.byte` data. Jump and call
// targets get labels (L_XXXX, records S_XXXX, XXXX the hexadecimal offset) where an
// instruction, a record or data starts there, and stay numbers otherwise.
std::string disassemble(std::span<const std::uint8_t> image);

// How the widths of offset operands written as labels are given.
enum class OffsetWidths {
  WhereNeeded,  // only where the assembler would choose another width for the value
  Always,       // always, which fixes the layout whatever the assembler would choose
};

// The decoded text on its own. disassemble() returns it with WhereNeeded, or with Always
// when assembling that gives other bytes (a smaller layout can hold the same labels).
std::string disassemble_decoded(std::span<const std::uint8_t> image, OffsetWidths widths);

}  // namespace kobu::tools::assembly

#pragma once
// The disassembler's promise, checked on any image: its text assembles to exactly the
// image again.
#include <cstdint>
#include <span>

#include "tests/fuzz/fuzz_entry.h"
#include "tools/asm/assembler.h"
#include "tools/asm/disassembler.h"

namespace kobu::fuzz {

inline void check_round_trip(std::span<const std::uint8_t> image) {
  const std::string text = tools::assembly::disassemble(image);
  const tools::assembly::AssemblyResult again = tools::assembly::assemble_source(text, "<disassembly>");
  KOBU_FUZZ_EXPECT(again.ok());
  KOBU_FUZZ_EXPECT(std::equal(again.image.begin(), again.image.end(), image.begin(), image.end()));
}

}  // namespace kobu::fuzz

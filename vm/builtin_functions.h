#pragma once
// Commands 128-255: the built-in functions of the script language (arithmetic and
// mathematics, random numbers, strings, character codes, colours, typed characters, the
// input method and the font choice).
#include <span>

#include "vm/command_banks.h"

namespace kobu::vm {

// The functions bank's table; numbers without an entry have no handler.
std::span<const CommandEntry> builtin_functions();

}  // namespace kobu::vm

#pragma once
// Commands 0-127: the control statements of the script language.
#include <span>

#include "vm/command_banks.h"

namespace kobu::vm {

// The core bank's table; numbers without an entry have no handler.
std::span<const CommandEntry> core_statements();

}  // namespace kobu::vm

#pragma once
// Numbered commands grouped in banks. Each bank is one table of {number, name, handler}
// entries in one file of its folder; the machine keeps a registry by number range and the
// interpreter reaches a handler through dispatch_command.
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace kobu::vm {

class ScriptContext;

// A handler receives the calling task and the full command number; it pops its arguments
// (last argument first) and pushes at most one result.
using CommandHandler = void (*)(ScriptContext& ctx, std::int32_t number);

struct CommandEntry {
  std::int32_t number;
  std::string_view name;
  CommandHandler handler;
};

enum class CommandBank {
  Core,       // 0-127: control statements
  Functions,  // 128-255: built-in functions
  System,     // 256-511: system commands
  Graphics,   // 512-767
  Sprites,    // 768-1023
  Files,      // 1024-1279
  Sound,      // 1280 and above, and every negative number
};

CommandBank bank_of(std::int32_t number);

class CommandRegistry {
 public:
  // Enters a bank's table. Refused (false, nothing entered) when the bank already has a
  // table, an entry has no handler, lies outside the bank's numbers or repeats a number.
  // The table must outlive the registry (banks are static tables).
  bool register_bank(CommandBank bank, std::span<const CommandEntry> table);
  const CommandEntry* find(std::int32_t number) const;
  // Every entered command, ascending by number.
  std::vector<const CommandEntry*> entries() const;
  bool has_bank(CommandBank bank) const { return registered_[static_cast<std::size_t>(bank)]; }

  // True the first time a number without a handler is seen.
  bool first_report_of(std::int32_t number) { return reported_.insert(number).second; }

 private:
  static constexpr std::int32_t kDenseNumbers = 1280;
  std::array<bool, 7> registered_{};
  // Numbers 0-1279 by direct index; the sound bank's open range sorted by number.
  std::array<const CommandEntry*, kDenseNumbers> dense_{};
  std::vector<const CommandEntry*> sound_;
  std::set<std::int32_t> reported_;
};

// Calls the handler of command `number`. A number without a handler writes one log entry
// the first time it is seen and is otherwise ignored.
void dispatch_command(ScriptContext& ctx, std::int32_t number);

}  // namespace kobu::vm

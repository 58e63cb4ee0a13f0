/*
 * Sorts command numbers into banks and runs the handler registered for a number. register_bank
 * checks a whole table before it stores pointers to the entries, so the tables must outlive the
 * registry. dispatch_command then looks numbers up through find.
 */
#include "vm/command_banks.h"

#include <algorithm>

#include "platform/text/text_encoding.h"
#include "vm/machine.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"

namespace kobu::vm {

// Two banks of 128 numbers come first, then banks of 256: 127 gives 0, 128 gives 1, 300 gives 2
// and 1279 gives 5. Numbers outside 0 to 1279 belong to Sound.
CommandBank bank_of(std::int32_t number) {
  if (number < 0 || number >= 1280) return CommandBank::Sound;
  return static_cast<CommandBank>(number < 256 ? number / 128 : 1 + number / 256);
}

bool CommandRegistry::register_bank(CommandBank bank, std::span<const CommandEntry> table) {
  const auto b = static_cast<std::size_t>(bank);
  if (registered_[b]) return false;
  std::vector<std::int32_t> numbers;
  for (const CommandEntry& e : table) {
    // Refusing null handlers here lets dispatch_command call a handler without a check.
    if (!e.handler || bank_of(e.number) != bank) return false;
    numbers.push_back(e.number);
  }
  std::sort(numbers.begin(), numbers.end());
  if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) return false;

  // Nothing is changed before this point, so a refused table leaves the registry as it was.
  registered_[b] = true;
  for (const CommandEntry& e : table) {
    if (bank == CommandBank::Sound) sound_.push_back(&e);
    else dense_[static_cast<std::size_t>(e.number)] = &e;
  }
  // find does a binary search in this list and depends on the order.
  std::sort(sound_.begin(), sound_.end(),
            [](const CommandEntry* a, const CommandEntry* b) { return a->number < b->number; });
  return true;
}

const CommandEntry* CommandRegistry::find(std::int32_t number) const {
  if (number >= 0 && number < kDenseNumbers) return dense_[static_cast<std::size_t>(number)];
  const auto it = std::lower_bound(sound_.begin(), sound_.end(), number,
                                   [](const CommandEntry* e, std::int32_t n) { return e->number < n; });
  return it != sound_.end() && (*it)->number == number ? *it : nullptr;
}

// The three passes give ascending numbers: negative Sound entries, the dense ones, then the
// remaining Sound entries.
std::vector<const CommandEntry*> CommandRegistry::entries() const {
  std::vector<const CommandEntry*> all;
  for (const CommandEntry* e : sound_) {
    if (e->number < 0) all.push_back(e);
  }
  for (const CommandEntry* e : dense_) {
    if (e) all.push_back(e);
  }
  for (const CommandEntry* e : sound_) {
    if (e->number >= 0) all.push_back(e);
  }
  return all;
}

void dispatch_command(ScriptContext& ctx, std::int32_t number) {
  Machine& m = ctx.machine();
  if (const CommandEntry* e = m.commands().find(number)) return e->handler(ctx, number);
  // Such a number is ignored, as scripts expect of a bank without a case for it, but noted
  // once in the log so that a missing command shows up without flooding the log.
  if (m.commands().first_report_of(number))
    m.diagnostics().write_log(sjis_printf("命令番号 %d の命令は用意されていません（無視して続けます）", number),
                              platform::sjis("未定義の命令"));
}

}  // namespace kobu::vm

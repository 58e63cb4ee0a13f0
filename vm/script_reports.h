#pragma once
// Script reports from inside the machine, and the formatting of their texts.
#include <string>
#include <string_view>

namespace kobu::vm {

class ScriptContext;

// The report box with the caption "<name> in <line>(<position>:<script>)", logged; ends
// the task and the program. The caller goes on to its end with neutral results.
void script_error(ScriptContext& ctx, std::string_view name, std::string_view message);
// The same box and log entry; the script goes on.
void script_warning(ScriptContext& ctx, std::string_view name, std::string_view message);

// A message of the system: `utf8_format` is the UTF-8 literal of the text, converted with
// platform::sjis to CP932 and then filled in like printf.
[[gnu::format(printf, 1, 2)]] std::string sjis_printf(const char* utf8_format, ...);

}  // namespace kobu::vm

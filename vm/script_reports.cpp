/*
 * Passes script reports to the machine's diagnostics together with the task's place in its code,
 * and builds message texts in CP932.
 */
#include "vm/script_reports.h"

#include <cstdarg>
#include <cstdio>

#include "platform/text/text_encoding.h"
#include "vm/machine.h"
#include "vm/script_context.h"

namespace kobu::vm {
namespace {

base::ScriptSite site_of(ScriptContext& ctx) {
  return {ctx.line, ctx.code.position, ctx.script_name ? std::string_view(*ctx.script_name) : std::string_view{},
          &ctx.state};
}

}  // namespace

void script_error(ScriptContext& ctx, std::string_view name, std::string_view message) {
  ctx.machine().diagnostics().script_error(site_of(ctx), name, message);
}

void script_warning(ScriptContext& ctx, std::string_view name, std::string_view message) {
  ctx.machine().diagnostics().script_warning(site_of(ctx), name, message);
}

std::string sjis_printf(const char* utf8_format, ...) {
  // Only the format is converted; text filled in through %s must already be CP932.
  const std::string format = platform::sjis(utf8_format);
  std::va_list args;
  va_start(args, utf8_format);
  // The measuring pass uses up `args`, so the writing pass needs its own copy. For 3 bytes of
  // output the buffer is made 4 long, and the NUL is trimmed afterwards.
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format.c_str(), args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format.c_str(), again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

}  // namespace kobu::vm

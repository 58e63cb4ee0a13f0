#include "vm/core_statements.h"

#include "platform/text_encoding.h"
#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"
#include "vm/script_reports.h"
#include "vm/tasks.h"

namespace kobu::vm {
namespace {

// A jump sets the stored code position; the interpreter goes on there at its next run. A
// target outside the image is caught by the interpreter before anything is read there.
void goto_statement(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const ValueHandle h = ngetvar(ctx, true);
  const Value* v = m.pool().find(h);
  if (v && v->type == ValueType::Label) ctx.code.position = v->integer();
  else script_error(ctx, "goto", platform::sjis("パラメータが変です"));
  value_release(m, h);
}

// 2 jumps when the condition is the integer 0, 3 when it is an integer other than 0; a
// condition of any other type never jumps.
void conditional_jump(ScriptContext& ctx, std::int32_t number) {
  Machine& m = ctx.machine();
  const char* name = number == 2 ? "ifgoto" : "nifgoto";
  const ValueHandle condition = ngetvar(ctx, true);
  const ValueHandle label = ngetvar(ctx, true);
  const Value* c = m.pool().find(condition);
  const bool jump = c && c->type == ValueType::Integer && (number == 2 ? c->integer() == 0 : c->integer() != 0);
  if (jump) {
    const Value* l = m.pool().find(label);
    if (l && l->type == ValueType::Label) {
      ctx.code.position = l->integer();
      if (l->integer() < 0) script_error(ctx, name, platform::sjis("飛び先がありません"));
    } else {
      script_error(ctx, name, platform::sjis("パラメータがありません"));
    }
  }
  value_release(m, condition);
  value_release(m, label);
}

// Values left on the parameter stack stay there: a function's result travels back so.
void return_statement(ScriptContext& ctx, std::int32_t) {
  if (ctx.return_depth < 1) return script_error(ctx, "return", platform::sjis("呼び出しのないreturnです"));
  // The frame count never drops below 1: entry 0 is the stack bottom. (A spawned task's
  // argument frame counts as a level without a return address, so the two counts need
  // not match.)
  if (ctx.frame_count > 1) --ctx.frame_count;
  ctx.code.position = ctx.returns[static_cast<std::size_t>(--ctx.return_depth)];
}

void end_task(ScriptContext& ctx, std::int32_t) { ctx.state = 1; }

void start_task(ScriptContext& ctx, std::int32_t) { spawn_task(ctx); }

constexpr CommandEntry kCoreStatements[] = {
    {1, "goto", &goto_statement},
    {2, "ifgoto", &conditional_jump},
    {3, "nifgoto", &conditional_jump},
    {17, "return", &return_statement},
    {18, "end", &end_task},
    {20, "spawn", &start_task},
};

}  // namespace

std::span<const CommandEntry> core_statements() { return kCoreStatements; }

}  // namespace kobu::vm

#include "vm/core_statements.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/text_encoding.h"
#include "vm/limits.h"
#include "vm/machine.h"
#include "vm/object_cache.h"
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

// --- Subroutine arguments ------------------------------------------------------------
//
// A subroutine call pushes the parameter-stack top as the new frame base, so the values
// its caller pushed lie just below it. Binding one consumes the topmost of them: the
// frame base is then set to the stack top, which leaves the consumed value out of the
// caller's part of the stack.

void base_to_top(ScriptContext& ctx) { ctx.frames[static_cast<std::size_t>(ctx.frame_count - 1)] = ctx.top; }

void report_no_target(ScriptContext& ctx) {
  script_error(ctx, platform::sjis("引数代入エラー"), platform::sjis("代入先が変数になっていません"));
}

// 25: the value is taken as it is: an alias stays an alias, so a reference argument can
// be handed on to a further subroutine by value.
void bind_value(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const SlotRef target = pop_slot_follow(ctx);
  if (!slot_at(m, target)) {
    report_no_target(ctx);
  } else {
    const ValueHandle v = ngetvar(ctx, false);
    // Located again: the pop above may have created a variable.
    ValueHandle* slot = slot_at(m, target);
    if (!slot) {
      value_release(m, v);
    } else if (*slot != v) {
      m.pool().release(*slot);
      *slot = v;
    }
  }
  base_to_top(ctx);
}

// 30: the target becomes an alias of the source slot. A source that is no variable
// element (a value of another type, or an index out of range, both reported by the pops
// or silently refused by them) binds nothing: no value is ever taken for a reference. The
// source is located past any alias it holds, and a slot is never bound to itself, so no
// alias ever points at an alias made here or at its own slot.
void bind_reference(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const SlotRef target = pop_slot_follow(ctx);
  if (!slot_at(m, target)) {
    report_no_target(ctx);
  } else {
    const SlotRef source = pop_slot_follow(ctx);
    ValueHandle* to = slot_at(m, target);
    const ValueHandle* from = slot_at(m, source);
    if (to && from && *to != *from) {
      const ValueHandle alias = alloc_value(m);
      if (alias != kNoValue) {
        m.pool()[alias] = {ValueType::Alias, 0};
        m.pool().alias_target(alias) = source;
      }
      m.pool().release(*to);
      *to = alias;
    }
  }
  base_to_top(ctx);
}

// 31: the alias value stays in the slot as a Void, so the variable no longer shares the
// caller's element.
void unbind(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const ValueHandle* slot = slot_at(m, pop_slot(ctx));
  if (!slot) return;
  if (Value* v = m.pool().find(*slot); v && v->type == ValueType::Alias) {
    *v = {ValueType::Void, 0};
    m.pool().alias_target(*slot) = SlotRef{};
  }
}

// 26: with no subroutine level below (frame count 1) there is no level to drop and the
// statement does nothing; the return depth never goes below 0. A spawned task's argument
// frame is a level without a return address, so the two counts are kept apart.
void drop_level(ScriptContext& ctx, std::int32_t) {
  if (ctx.frame_count > 1) {
    --ctx.frame_count;
    while (ctx.top > ctx.frame_base()) value_release(ctx.machine(), *pop_raw(ctx));
  }
  if (ctx.return_depth > 0) --ctx.return_depth;
}

void return_address(ScriptContext& ctx, std::int32_t) {
  if (ctx.return_depth >= 1)
    push_new(ctx, Value::of(ValueType::Label, ctx.returns[static_cast<std::size_t>(ctx.return_depth - 1)]));
  else
    push_integer(ctx, 0);
}

// 28: with no subroutine level (frame count 1) nothing was passed: 0.
void argument_count(ScriptContext& ctx, std::int32_t) {
  if (ctx.frame_count < 2) return push_integer(ctx, 0);
  const auto c = static_cast<std::size_t>(ctx.frame_count);
  push_integer(ctx, ctx.frames[c - 1] - ctx.frames[c - 2]);
}

// --- Task control -----------------------------------------------------------------------

void end_task(ScriptContext& ctx, std::int32_t) { ctx.state = 1; }

std::string unreadable_script(std::string_view name) {
  return sjis_printf("実行用ファイル(%s)が読めませんでした\nインストールしたフォルダに異常がないか\n"
                     "またはＣＤに異常がないか\n確認し直してみてください",
                     std::string(name).c_str());
}

// 19: the task starts the named program afresh in its own slot. A name that is not a
// string is not taken for a file name: it is reported like a file that cannot be read.
void exec_script(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const ValueHandle name = ngetvar(ctx, true);
  const Value* v = m.pool().find(name);
  if (v && v->type == ValueType::String) {
    const std::string_view text = m.pool().string(name).text();
    if (!load_script(ctx, text)) script_error(ctx, platform::sjis("ファイル実行(1)"), unreadable_script(text));
  } else {
    script_error(ctx, platform::sjis("ファイル実行(1)"), platform::sjis("実行用ファイル名が文字列ではありません"));
  }
  value_release(m, name);
  reset_context(ctx, true);
}

void start_task(ScriptContext& ctx, std::int32_t) { spawn_task(ctx); }

void task_slot(ScriptContext& ctx, std::int32_t) { push_integer(ctx, ctx.slot); }

// --- Task information -------------------------------------------------------------------

void line_number(ScriptContext& ctx, std::int32_t) {
  const std::int32_t n = ngetint(ctx);
  if (n >= 0) ctx.line = n;
  else push_integer(ctx, ctx.line);
}

// 23 and 36: a string sets the name; anything else asks for it.
void set_or_query_name(ScriptContext& ctx, std::optional<std::string>& name) {
  Machine& m = ctx.machine();
  const ValueHandle h = ngetvar(ctx, true);
  const Value* v = m.pool().find(h);
  if (v && v->type == ValueType::String) name = std::string(m.pool().string(h).text());
  else if (name) push_value(ctx, make_string(m, *name));
  else push_integer(ctx, -1);
  value_release(m, h);
}

void script_name(ScriptContext& ctx, std::int32_t) { set_or_query_name(ctx, ctx.script_name); }
void second_name(ScriptContext& ctx, std::int32_t) { set_or_query_name(ctx, ctx.second_name); }

// The title text is kept to 256 bytes. Where that cuts a double-byte character in two,
// its lead byte goes too, so the title never ends in half a character.
constexpr std::size_t kTitleBytes = 256;

std::string_view title_of(std::string_view text) {
  if (text.size() <= kTitleBytes) return text;
  std::size_t n = kTitleBytes;
  for (std::size_t i = 0; i < n;) {
    const bool lead = platform::is_cp932_lead_byte(static_cast<unsigned char>(text[i]));
    if (lead && i + 1 >= n) {
      n = i;
      break;
    }
    i += lead ? 2 : 1;
  }
  return text.substr(0, n);
}

// 24: the text is kept in the host state (the window procedure shows it again after the
// "pause" of a minimised window) and shown on the main window.
void window_title(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const ValueHandle h = ngetvar(ctx, true);
  const Value* v = m.pool().find(h);
  if (v && v->type == ValueType::String) {
    std::string& title = m.host_state().window_title;
    title.assign(title_of(m.pool().string(h).text()));
    m.host_services().show_window_title(title);
  }
  value_release(m, h);
}

// 29: nothing to look at (an empty entry left by an exhausted pool, or a pop that was
// reported) gives the code of a value that does not exist, -1.
void type_code(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const ValueHandle h = ngetvar(ctx, true);
  const Value* v = m.pool().find(h);
  push_integer(ctx, v ? static_cast<std::int32_t>(v->type) : static_cast<std::int32_t>(ValueType::NeverUsed));
  value_release(m, h);
}

void to_integer(ScriptContext& ctx, std::int32_t) { push_integer(ctx, ngetint(ctx)); }

// --- Variables --------------------------------------------------------------------------

void dimension(ScriptContext& ctx, std::int32_t) {
  const std::int32_t first = ngetint(ctx);
  const std::int32_t second = first < 0 ? ngetint(ctx) : 0;
  const std::int32_t k = ngetbody(ctx);
  if (k >= 0) resize_variable(ctx, k, first, second);
}

void declare_global(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::optional<ValueHandle> raw = pop_raw(ctx);
  if (!raw) return script_error(ctx, "global", platform::sjis("変数名がありません"));
  const Value* v = m.pool().find(*raw);
  if (!v) return;  // an empty entry: the pool box has been shown
  if (v->type != ValueType::VarRef) {
    value_release(m, *raw);
    return script_error(ctx, "global", platform::sjis("変数名ではありません"));
  }
  const std::int32_t id = v->integer();
  value_release(m, *raw);
  if (id < 0 || id >= kMaxVariables)
    return script_error(ctx, "global", sjis_printf("変数番号が範囲外です(#%x[hex])", static_cast<unsigned>(id)));
  // A local variable of the id, if the task has one, keeps hiding the global one.
  if (!m.globals().has(id)) m.globals().add(id, m.variables().create());
}

// 35: |dim| is taken in 64 bits and wrapped to 32, so even the most negative width of an
// array without rows answers without overflow.
void dimension_size(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::int32_t selector = ngetint(ctx);
  const Variable* v = m.variables().find(ngetbody(ctx));
  if (!v || (selector != 0 && selector != 1)) return push_integer(ctx, -1);
  const std::int64_t dim = selector == 0 ? v->dim1 : v->dim2;
  push_integer(ctx, static_cast<std::int32_t>(static_cast<std::uint32_t>(std::llabs(dim))));
}

// 37 with n >= 0 creates the pool anew. Its values cannot be carried over (a handle of
// the old pool would name an unrelated value of the new one), so every variable keeps its
// shape with empty elements (reading one reports an uninitialised variable), every stack
// entry of every task keeps its place but is empty (a pop of it gives nothing, like an
// entry left by an exhausted pool), and aliases are gone with the values that held them.
// The statement itself holds no value by then: its selector has been released.
void pool_control(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::int32_t selector = ngetint(ctx);
  if (selector == -2) return push_integer(ctx, m.pool().touched_count());
  if (selector == -1) return push_integer(ctx, m.pool().size());
  if (selector < 0) return;
  m.recreate_pool(selector);
  // The calling task is emptied too when it runs outside the task table.
  ctx.stack.fill(kNoValue);
}

constexpr CommandEntry kCoreStatements[] = {
    {1, "goto", &goto_statement},
    {2, "ifgoto", &conditional_jump},
    {3, "nifgoto", &conditional_jump},
    {17, "return", &return_statement},
    {18, "end", &end_task},
    {19, "exec", &exec_script},
    {20, "spawn", &start_task},
    {21, "taskid", &task_slot},
    {22, "lineno", &line_number},
    {23, "scriptname", &script_name},
    {24, "title", &window_title},
    {25, "bindval", &bind_value},
    {26, "droplevel", &drop_level},
    {27, "retaddr", &return_address},
    {28, "argcount", &argument_count},
    {29, "typeof", &type_code},
    {30, "bindref", &bind_reference},
    {31, "unbind", &unbind},
    {32, "int", &to_integer},
    {33, "dim", &dimension},
    {34, "global", &declare_global},
    {35, "dimsize", &dimension_size},
    {36, "secondname", &second_name},
    {37, "poolctl", &pool_control},
};

}  // namespace

std::span<const CommandEntry> core_statements() { return kCoreStatements; }

}  // namespace kobu::vm

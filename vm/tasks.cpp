#include "vm/tasks.h"

#include "platform/text/text_encoding.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/object_cache.h"
#include "vm/pop_routines.h"
#include "vm/script_reports.h"

namespace kobu::vm {

std::int32_t TaskTable::lowest_free(std::int32_t from) const {
  for (std::int32_t s = from < 0 ? 0 : from; s < kMaxTasks; ++s)
    if (!slots_[static_cast<std::size_t>(s)]) return s;
  return -1;
}

std::int32_t TaskTable::occupied() const {
  std::int32_t n = 0;
  for (const auto& s : slots_) n += s ? 1 : 0;
  return n;
}

std::unique_ptr<ScriptContext> create_context(Machine& machine) {
  auto ctx = std::make_unique<ScriptContext>(machine);
  ctx->state = 1;
  ctx->line = 0;
  reset_context(*ctx, false);
  return ctx;
}

void reset_context(ScriptContext& ctx, bool /*free_variables*/) {
  Machine& m = ctx.machine();
  ctx.locals.release(m.variables(), m.pool());
  for (std::int32_t i = 0; i < ctx.top; ++i) m.pool().release(ctx.stack[static_cast<std::size_t>(i)]);
  ctx.stack.fill(kNoValue);
  ctx.top = 0;
  ctx.return_depth = 0;
  ctx.frame_count = 1;
  ctx.frames[0] = 0;
}

void destroy_context(std::unique_ptr<ScriptContext> ctx) {
  if (!ctx) return;
  reset_context(*ctx, true);
  ctx->code = CodeImage{};  // frees owned bytes; shared ones belong to the cache
  ctx->script_name.reset();
  ctx->second_name.reset();
}

PassResult run_due_tasks(Machine& machine, std::int32_t now) {
  const std::int32_t& quit_flag = machine.host_state().quit_flag;
  TaskTable& tasks = machine.tasks();
  for (;;) {
    ScriptContext* prev = nullptr;
    std::int32_t i = 0;
    while (i >= 0) {
      ScriptContext* t = tasks.at(i);
      // Slot 0 is empty once the main task has ended (the program is ending); the walk
      // ends at an empty slot.
      if (!t) break;
      bool removed = false;
      while (quit_flag == 0 && t->wake_time < now) {
        const std::int32_t r = run_task(*t);
        // A release asked for while the task ran (the window went during a command) is
        // done now that no command is running; nothing of the table may be touched after.
        if (machine.finish_deferred_release()) return PassResult::Stop;
        if (r == 0) continue;
        if (quit_flag != 0) return PassResult::Stop;
        if (prev) prev->next = t->next;
        const std::int32_t n = t->next;
        destroy_context(tasks.take(i));
        i = n;
        removed = true;
        break;
      }
      if (removed) continue;  // prev stays as it was
      prev = t;
      i = t->next;
    }
    const ScriptContext* main = tasks.at(0);
    if (!main || !(main->wake_time < now) || quit_flag != 0) return PassResult::Continue;
  }
}

std::int32_t spawn_task(ScriptContext& caller) {
  Machine& m = caller.machine();
  // Slot 0 belongs to the main task. Once it has ended the program is ending; a task
  // spawned into slot 0 would become the head of the run list and cut off every task
  // before its creator, so spawning always starts at slot 1.
  const std::int32_t s = m.tasks().lowest_free(1);
  if (s < 0) {
    while (caller.frame_values() > 1) value_release(m, *pop_raw(caller));
    push_integer(caller, -1);
    return -1;
  }

  std::unique_ptr<ScriptContext> task = create_context(m);
  while (caller.frame_values() > 1) push_value(*task, ngetvar(caller, true));
  const std::optional<ValueHandle> name = pop_raw(*task);
  const ValueHandle name_value = name ? *name : kNoValue;
  if (task->top > 0) task->frames[static_cast<std::size_t>(task->frame_count++)] = task->top;

  const Value* v = m.pool().find(name_value);
  bool started = false;
  if (!v || v->type != ValueType::String) {
    // A value of another type is not taken for a file name: the spawn fails like an
    // unreadable file.
    script_error(caller, platform::sjis("ファイル実行(2)"), platform::sjis("実行用ファイル名が文字列ではありません"));
  } else {
    const std::string text(m.pool().string(name_value).text());
    started = load_script(*task, text);
    if (!started)
      script_error(caller, platform::sjis("ファイル実行(2)"),
                   sjis_printf("実行用ファイル(%s)が読めませんでした\nインストールしたフォルダに異常がないか\n"
                               "またはＣＤに異常がないか\n確認し直してみてください",
                               text.c_str()));
  }
  value_release(m, name_value);
  if (!started) {
    // No half-made task is left in the table: the caller learns of the failure from -1.
    destroy_context(std::move(task));
    push_integer(caller, -1);
    return -1;
  }

  task->slot = s;
  task->next = caller.next;
  caller.next = s;
  m.tasks().place(s, std::move(task));
  push_integer(caller, s);
  return s;
}

}  // namespace kobu::vm

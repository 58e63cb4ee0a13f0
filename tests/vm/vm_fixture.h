#pragma once
// A machine on a headless platform, with object files served from memory and a small test
// bank of system commands that drives scheduling.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/temp_dir.h"
#include "tests/vm/bytecode_builder.h"
#include "vm/interpreter.h"
#include "vm/machine.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"

namespace kobu::vm::testing {

using platform::sjis;

// Test commands of the system range.
inline constexpr std::int32_t kWait = 256;   // pops ms: wake-up time = clock + ms
inline constexpr std::int32_t kMark = 257;   // pops n: appends the character 'A' + n to the mark text
inline constexpr std::int32_t kNop = 258;    // nothing
inline constexpr std::int32_t kPush7 = 259;  // pushes the integer 7, a command result
// Core statements.
inline constexpr std::int32_t kGoto = 1, kIfGoto = 2, kNifGoto = 3, kReturn = 17, kEnd = 18, kSpawn = 20;

// The marks are kept in global variable 2047, so no test state lives outside the machine.
inline constexpr std::int32_t kMarkVariable = 2047;

inline std::string marks(Machine& m) {
  const Variable* v = m.variables().find(m.globals().lookup(kMarkVariable));
  return v ? std::string(m.pool().text(v->slots[0])) : std::string();
}

inline void test_wait(ScriptContext& ctx, std::int32_t) { ctx.wake_time = ctx.machine().clock_ms() + ngetint(ctx); }
inline void test_mark(ScriptContext& ctx, std::int32_t) {
  Machine& m = ctx.machine();
  const std::int32_t n = ngetint(ctx);
  if (!m.globals().has(kMarkVariable)) m.globals().add(kMarkVariable, m.variables().create());
  ValueHandle& slot = m.variables().find(m.globals().lookup(kMarkVariable))->slots[0];
  const std::string text = std::string(m.pool().text(slot)) + static_cast<char>('A' + n);
  m.pool().release(slot);
  slot = make_string(m, text);
}
inline void test_nop(ScriptContext&, std::int32_t) {}
inline void test_push7(ScriptContext& ctx, std::int32_t) { push_integer(ctx, 7); }

inline constexpr CommandEntry kTestBank[] = {
    {kWait, "wait", &test_wait},
    {kMark, "mark", &test_mark},
    {kNop, "nop", &test_nop},
    {kPush7, "push7", &test_push7},
};

struct VmFixture {
  ::kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform;
  engine::Runtime runtime{platform};
  Machine& machine = runtime.machine;
  std::map<std::string, std::vector<std::uint8_t>> files;  // by engine path, "obj\<name>.o"
  std::map<std::string, int> reads;                       // loader calls by path

  explicit VmFixture(std::int32_t pool_size = 256) {
    platform.dialogs().set_transcript(nullptr);
    dir.write("game/save/.keep", "");
    runtime.settings.data_folder = platform.files().engine_path(dir / "game").value();
    machine.recreate_pool(pool_size);
    machine.set_resource_loader([this](std::string_view name, std::vector<std::uint8_t>& bytes) -> std::int32_t {
      ++reads[std::string(name)];
      const auto it = files.find(std::string(name));
      if (it == files.end()) return -1;
      bytes = it->second;
      return static_cast<std::int32_t>(bytes.size());
    });
    machine.register_bank(CommandBank::System, kTestBank);
  }

  void add_script(const std::string& name, const Bytecode& code) { files["obj\\" + name + ".o"] = code.image(); }

  // A main window whose destruction sets quit_flag, as the window procedure does.
  void open_window(std::function<void()> on_destroy = {}) {
    platform::WindowClass wc;
    wc.name = "KobuStageShell";
    wc.procedure = [this, on_destroy](const platform::Message& m) -> std::intptr_t {
      if (m.message == platform::WM_DESTROY) {
        runtime.state.quit_flag = 2;
        runtime.state.main_window = platform::kNoWindow;
        if (on_destroy) on_destroy();
      }
      return platform.windows().default_window_procedure(m);
    };
    platform.windows().register_class(wc);
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    runtime.state.main_window = platform.windows().create_window(params);
  }

  // A task outside the table running `code` as script "test" (line -1, position 0).
  std::unique_ptr<ScriptContext> task(const Bytecode& code) {
    std::unique_ptr<ScriptContext> ctx = create_context(machine);
    ctx->code.owned = code.image();
    ctx->code.bytes = ctx->code.owned.data();
    ctx->code.size = static_cast<std::int32_t>(ctx->code.owned.size());
    ctx->state = 0;
    ctx->line = -1;
    ctx->script_name = "test";
    return ctx;
  }

  // Runs until the task ends (or `limit` runs), as the scheduler would within one pass.
  static int run(ScriptContext& ctx, int limit = 1000) {
    int runs = 0;
    while (ctx.state == 0 && runs < limit) {
      run_task(ctx);
      ++runs;
    }
    return runs;
  }

  // The main task in slot 0 running the script `name`.
  ScriptContext& start_main(const std::string& name, const Bytecode& code) {
    add_script(name, code);
    EXPECT_TRUE(machine.start_main_task(name));
    return *machine.tasks().at(0);
  }

  // A pass whose "now" lies just after the current clock.
  PassResult pass() {
    platform.clock().advance_ms(1);
    return run_due_tasks(machine, machine.clock_ms());
  }

  const std::vector<platform::HeadlessDialogs::Record>& boxes() { return platform.dialogs().boxes(); }
  std::string log() const { return ::kobu::testing::read_file(dir / "game/save/kobu_error.log"); }

  // The value on the task's stack at `index` (0 = bottom).
  const Value* stack_value(const ScriptContext& ctx, std::int32_t index) {
    return machine.pool().find(ctx.stack[static_cast<std::size_t>(index)]);
  }
  std::string stack_text(const ScriptContext& ctx, std::int32_t index) {
    return std::string(machine.pool().text(ctx.stack[static_cast<std::size_t>(index)]));
  }
  // The value in element slot `slot` of the task's variable `id` (local, else global).
  const Value* variable_value(const ScriptContext& ctx, std::int32_t id, std::int32_t slot = 0) {
    std::int32_t k = ctx.locals.lookup(id);
    if (k < 0) k = machine.globals().lookup(id);
    const Variable* v = machine.variables().find(k);
    if (!v || slot >= static_cast<std::int32_t>(v->slots.size())) return nullptr;
    return machine.pool().find(v->slots[static_cast<std::size_t>(slot)]);
  }
};

// The caption and text of a script report box.
struct Report {
  std::string caption, text;
  friend bool operator==(const Report&, const Report&) = default;
};
inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "[" << platform::cp932_to_utf8(r.caption) << "] " << platform::cp932_to_utf8(r.text);
}
inline std::vector<Report> reports(const std::vector<platform::HeadlessDialogs::Record>& boxes) {
  std::vector<Report> out;
  for (const auto& b : boxes) out.push_back({b.caption, b.text});
  return out;
}

}  // namespace kobu::vm::testing

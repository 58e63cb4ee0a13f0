#pragma once
// A runtime on the headless platform that keeps everything it mixes, with a game folder,
// a save folder for the error log, a main window and the sound bank.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/runtime.h"
#include "engine/sound_bank.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_dir.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"
#include "vm/variables.h"

namespace kobu::testing {

using SoundArg = std::variant<std::int32_t, std::string>;

struct CommandResult {
  vm::ValueType type = vm::ValueType::NeverUsed;
  std::int32_t integer = 0;
};

struct SoundRig {
  TempDir dir;
  platform::HeadlessPlatform platform;
  engine::Runtime runtime{platform};
  std::unique_ptr<vm::ScriptContext> ctx;

  SoundRig()
      : platform([&] {
          platform::PlatformOptions o;
          o.config_dir = dir / "config";
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
    platform.sound().set_recording(true);
    dir.write("game/save/.keep", "");
    runtime.settings.data_folder = platform.files().engine_path(dir / "game").value();
    platform.files().set_current_directory(runtime.settings.data_folder);
    engine::register_sound_bank(runtime);
    ctx = vm::create_context(runtime.machine);
    platform.windows().register_class({"KobuStageShell", [this](const platform::Message& m) {
                                         return platform.windows().default_window_procedure(m);
                                       }, 0});
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    runtime.state.main_window = platform.windows().create_window(params);
  }

  void file(const std::string& name, const std::string& bytes) { dir.write("game/" + name, bytes); }
  audio::SoundSystem& sound() { return runtime.sound; }

  // Runs a command with its arguments in script order; what it pushed, if anything. The
  // stack is left as it was found.
  std::optional<CommandResult> call(std::int32_t number, const std::vector<SoundArg>& args = {}) {
    for (const SoundArg& a : args) {
      if (const auto* i = std::get_if<std::int32_t>(&a)) vm::push_integer(*ctx, *i);
      else vm::push_value(*ctx, vm::make_string(runtime.machine, std::get<std::string>(a)));
    }
    vm::dispatch_command(*ctx, number);
    const auto top = vm::pop_raw(*ctx);
    if (!top) return std::nullopt;
    CommandResult out;
    if (const vm::Value* v = runtime.machine.pool().find(*top)) {
      out.type = v->type;
      out.integer = v->integer();
    }
    vm::value_release(runtime.machine, *top);
    return out;
  }
  std::int32_t integer(std::int32_t number, const std::vector<SoundArg>& args = {}) {
    const std::optional<CommandResult> r = call(number, args);
    EXPECT_TRUE(r && r->type == vm::ValueType::Integer) << number;
    return r ? r->integer : -999;
  }
  // A local array variable of these integers, its reference pushed as the last argument.
  void push_array(std::int32_t id, const std::vector<std::int32_t>& values) {
    const std::int32_t var = vm::get_variable(*ctx, id);
    vm::resize_variable(*ctx, var, static_cast<std::int32_t>(values.size()), 0);
    vm::Variable* v = runtime.machine.variables().find(var);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const vm::ValueHandle h = vm::alloc_value(runtime.machine);
      runtime.machine.pool()[h] = vm::Value::of_integer(values[i]);
      v->slots[i] = h;
    }
    vm::push_new(*ctx, vm::Value{vm::ValueType::VarRef, static_cast<std::uint32_t>(id)});
  }

  void advance(std::uint32_t ms) { platform.clock().advance_ms(ms); }
  const std::vector<std::int16_t>& mixed() { return platform.sound().recorded(); }
  std::size_t mixed_frames() { return mixed().size() / 2; }
  // The error log with its line ends as "\n".
  std::string log() {
    std::string text = read_file(dir / "game/save/kobu_error.log");
    std::string out;
    for (char ch : text)
      if (ch != '\r') out += ch;
    return out;
  }
  std::vector<std::string> box_texts() {
    std::vector<std::string> out;
    for (const auto& b : platform.dialogs().boxes()) out.push_back(b.text);
    return out;
  }
};

}  // namespace kobu::testing

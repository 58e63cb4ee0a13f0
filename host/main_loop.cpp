#include "host/main_loop.h"

#include <cstdio>
#include <optional>

#include "base/input_devices.h"
#include "base/message_pump.h"
#include "engine/runtime.h"
#include "host/screenshot_key.h"
#include "host/startup_settings.h"
#include "services/runtime_services.h"
#include "vm/tasks.h"

namespace kobu::host {
namespace {

// The main task, or null once it has ended.
vm::ScriptContext* main_task(engine::Runtime& runtime) { return runtime.machine.tasks().at(0); }

void store_cursor_position(engine::Runtime& runtime) {
  platform::WindowSystem& windows = runtime.platform.windows();
  const platform::Point client =
      windows.screen_to_client(runtime.state.main_window, runtime.platform.input().cursor_position());
  // The display back end places the game screen at its origin inside the client area.
  const platform::Point p = client_to_screen_point(runtime.state, client);
  runtime.input.mouse_x = p.x;
  runtime.input.mouse_y = p.y;
}

// The game's first frame is the first picture shown after its tasks first ran (pictures of
// the window's own painting before that hold none of the game's drawing). Said on standard
// output for a start-up bench.
bool first_frame_shown(const platform::WindowSystem& windows, std::optional<std::uint64_t> shown_before_tasks) {
  const platform::Presentations now = windows.presentations();
  if (!shown_before_tasks || now.count <= *shown_before_tasks) return false;
  std::printf("first frame presented at %lld ns\n", static_cast<long long>(now.last_ns));
  std::fflush(stdout);
  return true;
}

}  // namespace

void main_loop(engine::Runtime& runtime, std::int64_t run_for_ms, services::RuntimeServices* services,
               bool quit_after_first_frame) {
  platform::WindowSystem& windows = runtime.platform.windows();
  base::HostState& state = runtime.state;
  base::InputDevices& devices = runtime.devices;
  const std::int32_t start = runtime.diagnostics.clock_ms();
  runtime.diagnostics.set_game_start_ms(start);
  runtime.diagnostics.limit_run_time(runtime.diagnostics.lived_ns(), run_for_ms);
  if (services) services->game_started(start);

  // How many pictures were shown when the game's tasks first ran (--quit-after-first-frame).
  std::optional<std::uint64_t> shown_before_tasks;
  base::pump_messages(windows);
  while (state.quit_flag <= 0) {
    // Game time is over: the end step closes the window without the quit question.
    if (runtime.diagnostics.run_time_over(runtime.diagnostics.lived_ns())) break;
    // The game's time stands (the backlog is open, a debugger holds it): nothing of the game
    // runs, the window keeps repainting.
    if (runtime.platform.clock().rate() == 0) {
      if (runtime.display.screen_exists()) runtime.display.present_screen();
      runtime.platform.clock().sleep(16);
      base::pump_messages(windows);
      if (services) services->pass_ended(runtime.diagnostics.clock_ms());
      continue;
    }
    devices.update_button_flags();
    vm::ScriptContext* main = main_task(runtime);
    if (!main) break;
    const std::int32_t now = runtime.diagnostics.clock_ms();
    if (main->wake_time < now) {
      if (!shown_before_tasks) shown_before_tasks = windows.presentations().count;
      if (vm::run_due_tasks(runtime.machine, now) == vm::PassResult::Stop) break;
      state.present_request = 1;
    }
    if (runtime.display.screen_exists()) runtime.display.present_screen();
    if (quit_after_first_frame && first_frame_shown(windows, shown_before_tasks)) break;
    if (vm::ScriptContext* still = main_task(runtime)) {
      // A task is due only once the clock has passed its wake-up time, so at a difference
      // of 0 it is due one millisecond on: the loop sleeps that millisecond rather than
      // come round again and again meanwhile (a virtual clock moves by it either way). A
      // task already overdue only yields.
      const std::int32_t wait = still->wake_time - runtime.diagnostics.clock_ms();
      runtime.platform.clock().sleep(wait > 0 ? static_cast<std::uint32_t>(wait) : wait == 0 ? 1 : 0);
    }
    if (state.main_window != platform::kNoWindow) store_cursor_position(runtime);
    base::pump_messages(windows);
    end_title_note(runtime);
    if (services) {
      services->pass_ended(runtime.diagnostics.clock_ms());
      if (const std::string note = services->take_title_note(); !note.empty()) show_title_note(runtime, note);
    }
  }
  if (services) services->game_ended();

  if (state.main_window != platform::kNoWindow) {
    write_config_file(runtime.settings, state.fullscreen, state.sound_state, runtime.platform.files());
    if (state.quit_flag < 2) windows.destroy_window(state.main_window);
    state.main_window = platform::kNoWindow;
  }
}

void release_all(engine::Runtime& runtime) {
  base::HostState& state = runtime.state;
  state.quit_flag = 2;
  runtime.display.release_display();
  base::pump_messages(runtime.platform.windows());
  // In this order: every task, every frame (after its background loads), every global
  // variable, the screen composition, every sound channel, the value pool, the sound
  // device, every cached object-file image. While a task is running, the machine keeps its
  // part of the list until control is back in the main loop.
  vm::Machine& machine = runtime.machine;
  machine.release_tasks();
  // A command that is waiting in a message pump may still hold one of the frames; then they
  // stay until the runtime goes, which destroys them the same way.
  if (!machine.running()) runtime.frames.destroy_all();
  machine.release_globals();
  runtime.sound.release_channels();
  machine.destroy_pool();
  runtime.sound.sound_shutdown();
  machine.release_object_cache();
  // A full-screen run gives the desktop its own mode back.
  runtime.display.restore_desktop_mode_at_exit();
}

}  // namespace kobu::host

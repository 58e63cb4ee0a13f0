#include "engine/system_bank.h"

#include <array>
#include <cstdlib>

#include "base/input_devices.h"
#include "base/message_pump.h"
#include "engine/runtime.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/script_context.h"

namespace kobu::engine {
namespace {

using vm::ScriptContext;

Runtime& runtime_of(ScriptContext& ctx) { return ctx.runtime(); }

// Wake-up times wrap as the millisecond clock does.
std::int32_t wrapping_add(std::int32_t time, std::uint32_t ms) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(time) + ms);
}

// 256: wait. A positive wait keeps a steady rhythm relative to the previous wake-up time
// and drops time a task has fallen behind; a negative one catches up on it.
void wait(ScriptContext& ctx, std::int32_t) {
  const std::int32_t n = vm::ngetint(ctx);
  if (n >= 0) {
    ctx.wake_time = wrapping_add(ctx.wake_time, n);
    const std::int32_t now = runtime_of(ctx).diagnostics.clock_ms();
    if (now > ctx.wake_time) ctx.wake_time = now;
  } else {
    // |n| of the most negative number is itself.
    ctx.wake_time = wrapping_add(ctx.wake_time, static_cast<std::uint32_t>(-static_cast<std::int64_t>(n)));
  }
}

void clock(ScriptContext& ctx, std::int32_t) { vm::push_integer(ctx, runtime_of(ctx).diagnostics.script_clock_ms()); }

void processor_speed(ScriptContext& ctx, std::int32_t) {
  Runtime& r = runtime_of(ctx);
  vm::push_integer(ctx, base::processor_speed(r.platform, r.processor));
}

// 260: mouse, window and click queries.
void mouse(ScriptContext& ctx, std::int32_t) {
  Runtime& r = runtime_of(ctx);
  base::InputState& in = r.input;
  const std::int32_t code = vm::ngetint(ctx);
  base::ClickRing* rings[] = {&in.left_clicks, &in.right_clicks, &in.middle_clicks};
  std::int32_t result = -1;
  switch (code) {
    case -1: result = r.platform.windows().active_window() == r.state.main_window ? 1 : 0; break;
    case 0: result = in.mouse_x; break;
    case 1: result = in.mouse_y; break;
    case 2: result = in.left_down; break;
    case 3: result = in.right_down; break;
    case 4: result = in.middle_down; break;
    default:
      if (code >= 256 && code <= 267) {
        base::ClickRing& ring = *rings[(code - 256) / 4];
        switch ((code - 256) % 4) {
          case 0: result = ring.current().kind; break;
          case 1: result = ring.current().x; break;
          case 2: result = ring.current().y; break;
          default: result = ring.advance(); break;
        }
      }
      break;
  }
  vm::push_integer(ctx, result);
}

// 261: 0 hides the cursor, a positive n shows it with shape n − 1, a negative n shows it
// without changing the shape.
void cursor(ScriptContext& ctx, std::int32_t) {
  Runtime& r = runtime_of(ctx);
  const std::int32_t n = vm::ngetint(ctx);
  platform::Input& input = r.platform.input();
  if (r.input.cursor_visibility == -1 && n == 0) {
    r.input.cursor_visibility = 0;
    while (input.show_cursor(false) >= 0) {
    }
  }
  if (r.input.cursor_visibility != -1 && n != 0) {
    r.input.cursor_visibility = -1;
    while (input.show_cursor(true) < 0) {
    }
  }
  if (n >= 1) r.devices.set_cursor_kind(n - 1);
}

// Keys typed into the input method's composition belong to the text, not to the game.
bool composing(Runtime& r) {
  return r.state.main_window != platform::kNoWindow && r.platform.input().ime_composing(r.state.main_window);
}

// 262: keyboard and joystick queries.
void input_devices(ScriptContext& ctx, std::int32_t) {
  Runtime& r = runtime_of(ctx);
  const std::int32_t code = vm::ngetint(ctx);
  base::InputDevices& devices = r.devices;
  std::int32_t result = -1;
  if (code >= 0 && code <= 127) result = devices.input_logical(code);
  else if (code >= 128 && code <= 191) result = devices.joystick_raw(code - 128);
  else if (code >= 192 && code <= 255) result = devices.joystick_raw(code - 192);
  else if (code >= 256 && code <= 511) result = composing(r) ? 0 : devices.key_state(code - 256);
  vm::push_integer(ctx, result);
}

void wait16(ScriptContext& ctx, std::int32_t) {
  ctx.wake_time = wrapping_add(ctx.wake_time, 16);
  vm::push_integer(ctx, 30);
}

// 264: moves the cursor to a client position of the main window while it is active.
void move_cursor(ScriptContext& ctx, std::int32_t) {
  Runtime& r = runtime_of(ctx);
  const std::int32_t y = vm::ngetint(ctx);
  const std::int32_t x = vm::ngetint(ctx);
  platform::WindowSystem& windows = r.platform.windows();
  if (r.state.main_window == platform::kNoWindow || windows.active_window() != r.state.main_window) return;
  r.platform.input().set_cursor_position(windows.client_to_screen(r.state.main_window, {x, y}));
}

void pump(ScriptContext& ctx, std::int32_t) { base::pump_messages(runtime_of(ctx).platform.windows()); }

// 266: the close button.
void close_handling(ScriptContext& ctx, std::int32_t) {
  base::InputState& in = runtime_of(ctx).input;
  const std::int32_t n = vm::ngetint(ctx);
  std::int32_t result = 0;
  if (n == 0) {
    result = in.close_requested;
    if (in.close_requested == 1) in.close_requested = 0;
  } else if (n == 1) {
    in.close_intercept = 0;
    result = 1;
  } else if (n == 2) {
    in.close_intercept = 1;
    result = 2;
  }
  vm::push_integer(ctx, result);
}

constexpr vm::CommandEntry kSystemCommands[] = {
    {256, "wait", wait},
    {258, "clock", clock},
    {259, "cpuspeed", processor_speed},
    {260, "mouse", mouse},
    {261, "cursor", cursor},
    {262, "key", input_devices},
    {263, "wait16", wait16},
    {264, "setmouse", move_cursor},
    {265, "pump", pump},
    {266, "closectl", close_handling},
};

}  // namespace

bool register_system_bank(Runtime& runtime) {
  return runtime.machine.register_bank(vm::CommandBank::System, kSystemCommands);
}

}  // namespace kobu::engine

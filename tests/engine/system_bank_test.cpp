/*
 * Exercises the system commands numbered 256 to 266 by dispatching them one at a time on the
 * context of a headless runtime, without any bytecode. Each test prepares the wake time, the input
 * state or the platform by hand and then runs a command through the fixture, which hands back the
 * integer the command left on the stack. Side effects are read back from the context, the
 * runtime's input state or the headless platform.
 */
#include "engine/system_bank.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/virtual_keys.h"
#include "vm/command_banks.h"
#include "vm/pop_routines.h"
#include "vm/tasks.h"

namespace kobu::engine {
namespace {

// The member order matters: the runtime refers to the platform and the context to the runtime's
// machine, so they are built in this order and destroyed in the reverse one.
struct Fixture {
  platform::HeadlessPlatform platform;
  Runtime runtime{platform};
  std::unique_ptr<vm::ScriptContext> ctx;
  Fixture() {
    platform.dialogs().set_transcript(nullptr);
    EXPECT_TRUE(register_system_bank(runtime));
    ctx = vm::create_context(runtime.machine);
    // The procedure captures this, so a Fixture has to stay at the address it was built at.
    platform.windows().register_class({"KobuStageShell", [this](const platform::Message& m) {
                                         return platform.windows().default_window_procedure(m);
                                       }, 0});
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    runtime.state.main_window = platform.windows().create_window(params);
    // Tests start with the window active: mouse code -1 gives 1 and cursor moves take effect until
    // deactivate() is called.
    platform.windows().show_window(runtime.state.main_window, platform::SW_SHOWNORMAL);
  }
  // Runs a command with integer arguments (in script order) and returns its integer
  // result, or nullopt when it pushed nothing.
  std::optional<std::int32_t> call(std::int32_t number, std::initializer_list<std::int32_t> args = {}) {
    for (std::int32_t a : args) vm::push_integer(*ctx, a);
    vm::dispatch_command(*ctx, number);
    // The stack has to be empty before the arguments go on, since a value left over from earlier
    // would be taken for the result of a command that pushes none.
    const auto top = vm::pop_raw(*ctx);
    if (!top) return std::nullopt;
    // The integer is copied out before the release gives the value back to the pool.
    const std::int32_t v = runtime.machine.pool()[*top].integer();
    vm::value_release(runtime.machine, *top);
    return v;
  }
  // Takes an absolute time but can only move forward: the difference is cast to unsigned, so ms
  // must not lie before the present clock. From 100000, a target of 101005 advances by 1005.
  void set_clock(std::int32_t ms) {
    const std::int32_t now = runtime.diagnostics.clock_ms();
    platform.clock().advance_ms(static_cast<std::uint32_t>(ms - now));
  }
};

// The next wake time is the old one plus the wait, unless that already lies behind the clock: 1000
// + 16 = 1016 stands at 1005 but becomes 1030 at 1030. A negative wait adds its magnitude and
// keeps 1016 even then.
TEST(SystemCommands, WaitKeepsTheRhythmOrCatchesUp) {
  struct Case {
    std::int32_t wake, clock, wait, result;
  };
  const Case kCases[] = {
      {1000, 1005, 16, 1016},
      {1000, 1030, 16, 1030},   // fallen behind: the lost time is dropped
      {1000, 1030, -16, 1016},  // negative: runs again at once to catch up
      {1000, 1000, 0, 1000},
  };
  for (const Case& c : kCases) {
    // Each case needs its own fixture, because the clock cannot go back from 1030 to the 1000 of
    // the last case.
    Fixture f;
    f.set_clock(c.clock + 100000);  // the headless clock starts at 100000 ms
    f.ctx->wake_time = c.wake + 100000;
    EXPECT_EQ(f.call(256, {c.wait}), std::nullopt);
    EXPECT_EQ(f.ctx->wake_time - 100000, c.result) << c.wait << " at " << c.clock;
  }
}

TEST(SystemCommands, ClockSpeedAndWait16) {
  Fixture f;
  EXPECT_EQ(f.call(258), f.runtime.diagnostics.clock_ms());
  EXPECT_EQ(f.call(259), 33000);  // not measured yet
  // The clock is far past 500, yet the wake time becomes 516: this command adds 16 without
  // catching up.
  f.ctx->wake_time = 500;
  EXPECT_EQ(f.call(263), 30);
  EXPECT_EQ(f.ctx->wake_time, 516);
  EXPECT_EQ(f.call(257), std::nullopt);  // no such command: ignored
}

TEST(SystemCommands, MouseQueriesAndClickRings) {
  Fixture f;
  base::InputState& in = f.runtime.input;
  in.mouse_x = 12, in.mouse_y = -3, in.right_down = 1;
  in.left_clicks.press(1, 10, 20);
  in.left_clicks.press(1, 30, 40);  // the second press overwrites the first
  in.middle_clicks.press(3, 5, 6);
  struct Case {
    std::int32_t code, result;
  };
  // The order of the cases counts. Code 256 reports the waiting left press and uses it up, so 257
  // and 258 then give its position, 30 and 40, and the second 256 gives 0. The middle button does
  // the same from 264 on.
  const Case kCases[] = {{-1, 1}, {0, 12}, {1, -3},  {2, 0},   {3, 1},   {4, 0},   {5, -1},
                         {256, 1}, {257, 30}, {258, 40}, {259, 0}, {256, 0}, {264, 3}, {266, 6},
                         {267, 0}, {264, 0}, {260, 0}, {268, -1}};
  for (const Case& c : kCases) EXPECT_EQ(f.call(260, {c.code}), c.result) << c.code;
  f.platform.windows().deactivate();
  EXPECT_EQ(f.call(260, {-1}), 0);
}

TEST(SystemCommands, CursorVisibilityAndShape) {
  Fixture f;
  // The program's pictures are the program's own; here shape n is picture 100 + n.
  f.runtime.devices.set_program_cursors(
      [](std::int32_t shape) { return platform::CursorPicture{{100 + shape, 1, 1, {0xFF000000}}, {0, 0}}; });
  f.call(261, {0});
  f.call(261, {0});  // hidden once: the count goes below 0 only once
  EXPECT_EQ(f.runtime.input.cursor_visibility, 0);
  EXPECT_EQ(f.platform.input().cursor_count(), -1);
  // A positive argument shows the cursor again and selects the shape one below it: 4 gives kind 3,
  // which the function above turns into picture 103.
  f.call(261, {4});
  EXPECT_EQ(f.runtime.input.cursor_visibility, -1);
  EXPECT_EQ(f.platform.input().cursor_count(), 0);
  EXPECT_EQ(f.runtime.input.cursor_kind, 3);
  EXPECT_EQ(f.platform.input().cursor_resource(), 103);
  f.call(261, {0});
  f.call(261, {-1});  // shown, shape kept
  EXPECT_EQ(f.platform.input().cursor_count(), 0);
  EXPECT_EQ(f.runtime.input.cursor_kind, 3);
  // Only the call with 4 changed the cursor; hiding and showing it leave this count alone.
  EXPECT_EQ(f.platform.input().cursor_changes(), 1);
  f.call(261, {2});
  EXPECT_EQ(f.platform.input().cursor_resource(), 0);
  EXPECT_EQ(f.platform.input().system_cursor(), platform::SystemCursor::Wait);
}

TEST(SystemCommands, InputDeviceCodes) {
  Fixture f;
  f.platform.input().set_key(platform::VK_RIGHT, true);
  f.platform.input().set_key('Q', true);
  struct Case {
    std::int32_t code, result;
  };
  // Codes from 256 up ask for a single key, 1 while it is held; 512 lies just past 256 + 255 and
  // gives -1 like the other codes without an input.
  const Case kCases[] = {{0, 4096000}, {10, -1}, {128, -1}, {192, -1}, {256 + 'Q', 1}, {256 + 'W', 0}, {512, -1}, {-1, -1}};
  for (const Case& c : kCases) EXPECT_EQ(f.call(262, {c.code}), c.result) << c.code;
}

TEST(SystemCommands, KeysReadUpWhileTheInputMethodComposes) {
  Fixture f;
  f.platform.input().set_key('Q', true);
  f.platform.input().set_key(platform::VK_RETURN, true);
  f.platform.input().set_ime_composing(true);
  EXPECT_EQ(f.call(262, {256 + 'Q'}), 0);
  EXPECT_EQ(f.call(262, {256 + platform::VK_RETURN}), 0);
  EXPECT_EQ(f.call(262, {2}), 1);  // the logical inputs still see the keys
  f.platform.input().set_ime_composing(false);
  // The key was held throughout, so the 0 above came from the composing state alone.
  EXPECT_EQ(f.call(262, {256 + 'Q'}), 1);
}

TEST(SystemCommands, WakeUpTimesWrapAsTheClockDoes) {
  Fixture f;
  f.ctx->wake_time = 2147483640;
  f.set_clock(200000);
  // 2147483640 + 16 passes the 32-bit range and wraps to -2147483640, which counts as behind the
  // clock.
  f.call(256, {16});
  EXPECT_EQ(f.ctx->wake_time, 200000);  // the wrapped sum lies before the clock
  f.ctx->wake_time = 2147483640;
  // Without a comparison against the clock, the wrapped sum itself is stored.
  f.call(263);
  EXPECT_EQ(f.ctx->wake_time, -2147483640);
}

TEST(SystemCommands, MoveCursorOnlyWhileActive) {
  Fixture f;
  f.call(264, {100, 50});
  EXPECT_EQ(f.platform.input().cursor_position(), (platform::Point{100, 50}));
  f.platform.windows().deactivate();
  f.call(264, {1, 2});
  EXPECT_EQ(f.platform.input().cursor_position(), (platform::Point{100, 50}));
}

TEST(SystemCommands, CloseHandling) {
  Fixture f;
  EXPECT_EQ(f.call(266, {2}), 2);
  EXPECT_EQ(f.runtime.input.close_intercept, 1);
  f.runtime.input.close_requested = 1;
  // Argument 0 reports a pending close request and clears it, so the same call gives 0 the next
  // time. Arguments 2 and 1 switch the interception on and off and return themselves.
  EXPECT_EQ(f.call(266, {0}), 1);
  EXPECT_EQ(f.call(266, {0}), 0);
  EXPECT_EQ(f.call(266, {1}), 1);
  EXPECT_EQ(f.runtime.input.close_intercept, 0);
  EXPECT_EQ(f.call(266, {7}), 0);
}

TEST(SystemCommands, PumpDeliversWaitingMessages) {
  Fixture f;
  f.platform.type_text("a");
  EXPECT_EQ(f.call(265), std::nullopt);
  // The default procedure of this fixture drops characters; what matters is the queue.
  platform::Message m;
  EXPECT_FALSE(f.platform.windows().peek_message(m));
}

}  // namespace
}  // namespace kobu::engine

/*
 * Runs short bytecode programs whose numbered commands reach the runtime's host services, then
 * checks the effect on the headless platform, the runtime's settings or the script's local
 * variables. Each test sets up queue, window or font state first, since a program runs to its end
 * before anything is checked. Results come back through local variables of the last program run.
 * Some tests also call the services directly, to check the same behaviour without the machine.
 */
#include "engine/vm_host_services.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/vm/vm_fixture.h"

namespace kobu::engine {
namespace {

using platform::sjis;
using vm::testing::Bytecode;

// A runtime on a headless platform with a main window; its machine's commands reach the
// host through the runtime's services.
struct ServicesTest : ::testing::Test {
  // Must stay the first member: the references below are bound to parts of it, and ctx, declared
  // later, is destroyed before it.
  vm::testing::VmFixture f;
  Runtime& runtime = f.runtime;
  VmHostServices& services = runtime.vm_services;
  platform::HeadlessInput& input = f.platform.input();

  // Runs the code as a task and gives the integer or text of local variable `id`.
  std::unique_ptr<vm::ScriptContext> ctx;
  // Appends the end command, so callers need not. Each call replaces ctx, so the variable readers
  // below see only the latest program's locals.
  void run(Bytecode code) {
    ctx = f.task(code.call_command(vm::testing::kEnd));
    vm::testing::VmFixture::run(*ctx);
  }
  std::int32_t int_var(std::int32_t id) { return f.variable_value(*ctx, id)->integer(); }
  // A text variable's first slot refers to the machine's string pool, so the characters are looked
  // up there and copied out.
  std::string text_var(std::int32_t id) {
    return std::string(f.machine.pool().text(f.machine.variables().find(ctx->locals.lookup(id))->slots[0]));
  }
};

TEST_F(ServicesTest, TheMachineUsesTheRuntimesServices) {
  EXPECT_EQ(&runtime.machine.host_services(), &services);
}

TEST_F(ServicesTest, CharactersComeOldestFirstAndTheOthersMoveUp) {
  base::CharQueue& queue = runtime.input.char_queue;
  queue.push('a');
  queue.push(0x82A0);
  queue.push('b');
  Bytecode b;
  // The variable is pushed before the command, so that assign finds both the target and the
  // command's result.
  b.push_var(1).call_command(155).assign();
  run(b);
  EXPECT_EQ(int_var(1), 'a');
  ASSERT_EQ(queue.count, 2);
  EXPECT_EQ(queue.entries[0], 0x82A0);
  EXPECT_EQ(queue.entries[1], 'b');
  EXPECT_EQ(services.take_char(), 0x82A0);
  EXPECT_EQ(services.take_char(), 'b');
  EXPECT_EQ(services.take_char(), 0);
  EXPECT_EQ(queue.count, 0);
}

TEST_F(ServicesTest, AFullQueueEmptiesInOrderAndClearingEmptiesIt) {
  base::CharQueue& queue = runtime.input.char_queue;
  // Values start at 1 because 0 is the answer for an empty queue. Here 1 to 256 are kept and 257
  // is lost.
  for (int k = 0; k < 257; ++k) queue.push(static_cast<std::uint16_t>(k + 1));  // the 257th is dropped
  for (int k = 0; k < 256; ++k) ASSERT_EQ(services.take_char(), k + 1);
  EXPECT_EQ(services.take_char(), 0);

  queue.push('x');
  queue.push('y');
  Bytecode b;
  // The clear runs before the read, so variable 1 gets 0 rather than 'x'.
  b.call_command(154).push_var(1).call_command(155).assign();
  run(b);
  EXPECT_EQ(queue.count, 0);
  EXPECT_EQ(int_var(1), 0);
}

TEST_F(ServicesTest, InputMethodOfTheMainWindow) {
  f.open_window();
  Bytecode b;
  b.call_command(168).call_command(168);  // opens once
  run(b);
  EXPECT_TRUE(input.ime_open(runtime.state.main_window));
  EXPECT_EQ(input.ime_switches(), 1);

  Bytecode c;
  c.call_command(158).call_command(158);  // closes once
  c.push_int(120).push_int(-8).call_command(157);
  run(c);
  EXPECT_FALSE(input.ime_open(runtime.state.main_window));
  // One switch from the opening above and one from the first close; the second close finds it
  // already closed.
  EXPECT_EQ(input.ime_switches(), 2);
  // The status window closes each time, open or not.
  EXPECT_EQ(input.ime_status_closes(), 2);
  EXPECT_EQ(input.ime_status_window(), runtime.state.main_window);
  EXPECT_EQ(input.ime_window(), runtime.state.main_window);
  EXPECT_EQ(input.ime_position(), (platform::Point{120, -8}));
  EXPECT_TRUE(f.boxes().empty());
}

TEST_F(ServicesTest, WithoutAMainWindowTheInputMethodIsLeftAlone) {
  Bytecode b;
  // The position 1, 2 differs from the default point, so a call that got through would show below.
  b.call_command(168).push_int(1).push_int(2).call_command(157).call_command(158);
  run(b);
  EXPECT_EQ(input.ime_switches(), 0);
  EXPECT_EQ(input.ime_status_closes(), 0);
  EXPECT_EQ(input.ime_window(), platform::kNoWindow);
  EXPECT_EQ(input.ime_position(), (platform::Point{}));
}

TEST_F(ServicesTest, FontChoiceByNameAndFace) {
  runtime.settings.font_face = sjis("IPA明朝");
  Bytecode b;
  // The strings are bound after the end command so they are not run as code. The missing name is
  // tried first, so variable 3 can show that a failed choice returns 0 and keeps the old face.
  const auto found = b.label(), missing = b.label();
  b.push_var(1).call_command(169).assign();
  b.push_var(2).push_string(missing).call_command(167).assign();
  b.push_var(3).call_command(169).assign();
  b.push_var(4).push_string(found).call_command(167).assign();
  b.push_var(5).call_command(169).assign();
  b.call_command(vm::testing::kEnd);
  b.bind(found).record(sjis("ゴシック")).bind(missing).record("Arial");
  run(b);
  EXPECT_EQ(text_var(1), sjis("IPA明朝"));
  EXPECT_EQ(int_var(2), 0);
  EXPECT_EQ(text_var(3), sjis("IPA明朝"));
  EXPECT_EQ(int_var(4), 1);
  // The name given was only part of the face's name; the full name is what gets stored.
  EXPECT_EQ(text_var(5), sjis("ＭＳ ゴシック"));
  EXPECT_EQ(runtime.settings.font_face, sjis("ＭＳ ゴシック"));
}

TEST_F(ServicesTest, FontSelectionIsOwnedByTheMainWindow) {
  f.open_window();
  runtime.settings.font_face = sjis("ＭＳ 明朝");
  // The answer is set before the run, because command 163 shows the dialog while the program is
  // running.
  f.platform.dialogs().choose_face(sjis("IPAゴシック"));
  Bytecode b;
  b.call_command(163).push_var(1).call_command(169).assign();
  run(b);
  ASSERT_EQ(f.platform.dialogs().font_dialogs().size(), 1u);
  EXPECT_EQ(f.platform.dialogs().font_dialogs()[0].model.owner, runtime.state.main_window);
  EXPECT_EQ(text_var(1), sjis("IPAゴシック"));
  EXPECT_EQ(runtime.settings.font_face, sjis("IPAゴシック"));
}

TEST_F(ServicesTest, TitleGoesToTheMainWindowOnlyWhenThereIsOne) {
  services.show_window_title("no window");  // nothing to show it on
  f.open_window();
  const platform::WindowHandle w = runtime.state.main_window;
  services.show_window_title(sjis("冒険"));
  EXPECT_EQ(f.platform.windows().title(w), sjis("冒険"));
}

}  // namespace
}  // namespace kobu::engine

// The machine's part of a save state: a machine restored from it goes on exactly as the one
// it was taken from (the same marks, the same free chain, the same random numbers), and a
// part that does not read whole is refused without changing the machine.
#include <gtest/gtest.h>

#include "base/state_bytes.h"
#include "tests/vm/vm_fixture.h"

namespace kobu::vm::testing {
namespace {

// Marks n, then waits `ms`, for ever.
Bytecode marker(int n, int ms) {
  Bytecode b;
  const auto top = b.label();
  b.bind(top).push_int(n).call_command(kMark).push_int(ms).call_command(kWait).push_label(top).call_command(kGoto);
  return b;
}

// A main task that starts two markers of their own rhythm and marks every third pass.
void start_game(VmFixture& f) {
  f.add_script("one", marker(1, 0));
  f.add_script("two", marker(2, 1));
  Bytecode main;
  const auto one = main.label(), two = main.label(), top = main.label();
  main.push_var(10).push_string(one).call_command(kSpawn).assign();
  main.push_var(11).push_string(two).call_command(kSpawn).assign();
  main.bind(top).push_int(0).call_command(kMark).push_int(2).call_command(kWait).push_label(top).call_command(kGoto);
  main.bind(one).record("one").bind(two).record("two");
  f.start_main("main", main);
}

std::vector<std::uint8_t> saved(Machine& m) {
  base::StateWriter out;
  m.save_state(out);
  return out.take();
}

TEST(MachineState, ARestoredMachineGoesOnAsTheOriginal) {
  VmFixture original;
  start_game(original);
  for (int k = 0; k < 7; ++k) original.pass();
  for (int k = 0; k < 3; ++k) original.machine.random().next();
  const std::vector<std::uint8_t> state = saved(original.machine);

  VmFixture restored;
  // The clock the state's wake-up times are on.
  restored.platform.clock().advance_ms(7);
  base::StateReader in(state);
  ASSERT_TRUE(restored.machine.load_state(in));
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(marks(restored.machine), marks(original.machine));
  EXPECT_EQ(restored.machine.tasks().occupied(), 3);
  // The restored machine is not given the object files: its images came with the state.
  EXPECT_TRUE(restored.reads.empty());

  for (int k = 0; k < 9; ++k) {
    original.pass();
    restored.pass();
  }
  EXPECT_EQ(marks(restored.machine), marks(original.machine));
  EXPECT_EQ(marks(original.machine).size(), 29u);
  EXPECT_EQ(restored.machine.pool().free_list(), original.machine.pool().free_list());
  EXPECT_EQ(restored.machine.random().next(), original.machine.random().next());
  // Saved again, the two are the same to the byte.
  EXPECT_EQ(saved(restored.machine), saved(original.machine));
}

TEST(MachineState, APartCutShortIsRefusedAndChangesNothing) {
  VmFixture original;
  start_game(original);
  for (int k = 0; k < 4; ++k) original.pass();
  const std::vector<std::uint8_t> state = saved(original.machine);

  VmFixture other;
  other.add_script("solo", marker(5, 0));
  ASSERT_TRUE(other.machine.start_main_task("solo"));
  other.pass();
  const std::vector<std::uint8_t> before = saved(other.machine);
  for (std::size_t cut = 0; cut < state.size(); cut += 61) {
    base::StateReader in(std::span<const std::uint8_t>(state.data(), cut));
    EXPECT_FALSE(other.machine.load_state(in)) << cut;
  }
  EXPECT_EQ(saved(other.machine), before);
  EXPECT_EQ(marks(other.machine), "F");
}

TEST(MachineState, AHandleOfAFreeEntryIsRefused) {
  VmFixture f;
  f.machine.recreate_pool(2);
  // A global whose slot names entry 1, which is free.
  f.machine.globals().add(7, f.machine.variables().create());
  f.machine.variables().find(f.machine.globals().lookup(7))->slots[0] = 1;
  const std::vector<std::uint8_t> state = saved(f.machine);
  base::StateReader in(state);
  VmFixture other;
  EXPECT_FALSE(other.machine.load_state(in));
}

}  // namespace
}  // namespace kobu::vm::testing

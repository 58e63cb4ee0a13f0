// Restoring a whole runtime: a state brings back the machine and the frames, and a state
// one part of which cannot be read changes nothing, not even the parts that could.
#include "services/states/save_states.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "services/states/state_file.h"
#include "tests/support/temp_dir.h"
#include "vm/pop_routines.h"

namespace {

using namespace kobu;

// The order of the members matters: the runtime is built on the platform, so the platform is
// declared before it and destroyed after it.
struct RuntimeRig {
  kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform;
  engine::Runtime runtime{platform};

  RuntimeRig() { platform.dialogs().set_transcript(nullptr); }

  // Global 5 holds `n`.
  void set_global(std::int32_t n) {
    vm::Machine& m = runtime.machine;
    // The variable is made on the first call only; later calls put a new value into the same slot.
    if (!m.globals().has(5)) m.globals().add(5, m.variables().create());
    vm::ValueHandle& slot = m.variables().find(m.globals().lookup(5))->slots[0];
    // The old handle is released before the slot is overwritten, since afterwards nothing here
    // would still name it.
    m.pool().release(slot);
    slot = m.pool().allocate();
    m.pool()[slot] = vm::Value::of_integer(n);
  }
  // Gives -1 if the slot's handle names no value in the pool. Global 5 must exist already, so call
  // set_global first.
  std::int32_t global() {
    vm::Machine& m = runtime.machine;
    const vm::Value* v = m.pool().find(m.variables().find(m.globals().lookup(5))->slots[0]);
    return v ? v->integer() : -1;
  }
  std::uint8_t first_pixel() { return runtime.frames.at(0)->pixels[0]; }
};

TEST(SaveStates, AStateBringsBackTheMachineAndTheFrames) {
  RuntimeRig rig;
  rig.set_global(41);
  ASSERT_TRUE(rig.runtime.frames.install(0, rig.runtime.frames.create(4, 2, 32, 0)));
  rig.runtime.frames.at(0)->pixels[0] = 0x5A;
  const std::string path = rig.dir / "a.state";
  ASSERT_EQ(services::states::save_state(rig.runtime, path), "");

  // Both values are changed after the save, so 41 and 0x5A can only come from the file and not
  // from a runtime that the load left alone.
  rig.set_global(7);
  rig.runtime.frames.at(0)->pixels[0] = 0x11;
  ASSERT_EQ(services::states::load_state(rig.runtime, path), "");
  EXPECT_EQ(rig.global(), 41);
  EXPECT_EQ(rig.first_pixel(), 0x5A);
}

TEST(SaveStates, AStateWithAPartThatCannotBeReadChangesNothing) {
  RuntimeRig rig;
  rig.set_global(41);
  ASSERT_TRUE(rig.runtime.frames.install(0, rig.runtime.frames.create(4, 2, 32, 0)));
  const std::string good = rig.dir / "good.state";
  ASSERT_EQ(services::states::save_state(rig.runtime, good), "");

  // The same state with its scene cut short: the file itself is sound, one part is not.
  const std::string bytes = kobu::testing::read_file(good);
  services::states::StateFile state;
  services::states::StateFile header;
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // The header is read first for its program version and identity; handed back as the expectation,
  // they let decode_state accept the file without the test knowing either.
  ASSERT_EQ(services::states::decode_state_header(span, header), "");
  ASSERT_EQ(services::states::decode_state(span, {header.program_version, header.game_identity}, state), "");
  for (services::states::StateSection& s : state.sections)
    if (s.tag == services::states::section_tag("SCEN")) s.bytes.resize(s.bytes.size() / 2);
  // Encoding again wraps the halved scene in a well-formed file, so the refusal has to come from
  // reading the part and not from the check of the whole file.
  const std::vector<std::uint8_t> broken = services::states::encode_state(state);
  const std::string path = rig.dir.write("broken.state", std::string(broken.begin(), broken.end()));

  // The file still holds 41 for the global. If the load put the machine back before it met the
  // broken scene, 41 would show here instead of 7.
  rig.set_global(7);
  rig.runtime.frames.at(0)->pixels[0] = 0x11;
  EXPECT_EQ(services::states::load_state(rig.runtime, path),
            path + ": the save state is damaged (a part of it is missing or cannot be read)");
  EXPECT_EQ(rig.global(), 7);
  EXPECT_EQ(rig.first_pixel(), 0x11);
}

}  // namespace

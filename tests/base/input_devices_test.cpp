/*
 * Drives InputDevices against a headless platform and checks what it reports for set keys, a
 * connected joystick, the wheel and cursor kinds. A test sets the platform's raw input or the
 * shared Settings and InputState, calls a method, then reads the return value or the fields it
 * left behind. Joystick detection and the button flags change that shared state, so calls within a
 * test depend on their order. The last two tests need no platform: they check the bounds of the
 * click ring and the character queue.
 */
#include "base/input_devices.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "platform/virtual_keys.h"

namespace kobu::base {
namespace {

using namespace platform;

// Members are initialized in the order they are declared, so devices has to stay last: its
// constructor takes the four before it. Tests change settings and input afterwards and see the
// effect through devices.
struct Fixture {
  HeadlessPlatform platform;
  Settings settings;
  HostState state;
  InputState input;
  InputDevices devices{platform, settings, state, input};
  Fixture() {
    platform.dialogs().set_transcript(nullptr);
    platform.windows().register_class({"KobuStageShell", [this](const Message& m) {
                                         return platform.windows().default_window_procedure(m);
                                       }, 0});
    WindowParams params;
    params.class_name = "KobuStageShell";
    // The tests start with a main window created and shown. input_logical answers 0 for the keys
    // once the application is deactivated, so the key tests rely on this.
    state.main_window = platform.windows().create_window(params);
    platform.windows().show_window(state.main_window, SW_SHOWNORMAL);
  }
  void hold(std::initializer_list<int> keys) {
    for (int k : keys) platform.input().set_key(k, true);
  }
};

TEST(InputLogical, KeyboardAlone) {
  struct Case {
    std::vector<int> keys;
    int n;
    std::int32_t result;
  };
  // Opposite arrows add up: -4096000 + 4096000 = 0. Some keys serve one number and not another: X
  // gives 0 for number 2 but 1 for number 3. Numbers 10 and -1 lie outside the range and give -1,
  // even with Return held.
  const std::vector<Case> kCases = {
      {{}, 0, 0},
      {{VK_RIGHT}, 0, 4096000},
      {{VK_LEFT, VK_RIGHT}, 0, 0},
      {{VK_UP}, 1, -4096000},
      {{VK_RETURN}, 2, 1}, {{'Z'}, 2, 1}, {{'X'}, 2, 0},
      {{VK_NUMPAD0}, 3, 1}, {{VK_ESCAPE}, 3, 1}, {{'X'}, 3, 1},
      {{VK_SPACE}, 4, 1}, {{'C'}, 4, 1},
      {{'A'}, 5, 1},
      {{VK_RSHIFT}, 6, 1}, {{'S'}, 6, 1},
      {{VK_LCONTROL}, 7, 1}, {{VK_HOME}, 7, 1}, {{'D'}, 7, 1},
      {{VK_PAUSE}, 8, 1},
      {{VK_RETURN}, 10, -1}, {{}, -1, -1},
  };
  for (const Case& c : kCases) {
    // A new fixture for every case, so that keys held for one case do not count in the next.
    Fixture f;
    for (int k : c.keys) f.platform.input().set_key(k, true);
    EXPECT_EQ(f.devices.input_logical(c.n), c.result) << "n " << c.n << " first key " << (c.keys.empty() ? 0 : c.keys[0]);
  }
}

TEST(InputLogical, ScrollLockCountsWhileToggledOn) {
  Fixture f;
  f.platform.input().set_key(VK_SCROLL, true);
  // The key is up again when it is queried, so the 1 below comes from the toggle and not from a
  // held key. The second press and release flips it back to 0.
  f.platform.input().set_key(VK_SCROLL, false);
  EXPECT_EQ(f.devices.input_logical(7), 1);
  f.platform.input().set_key(VK_SCROLL, true);
  f.platform.input().set_key(VK_SCROLL, false);
  EXPECT_EQ(f.devices.input_logical(7), 0);
}

TEST(InputLogical, AnotherApplicationActiveGivesZeroButTheWheel) {
  Fixture f;
  f.hold({VK_RETURN});
  // Number 9 hands back this total as it stands, sign included, and does so even while another
  // application is active.
  f.input.wheel_total = -240;
  f.platform.windows().deactivate();
  EXPECT_EQ(f.devices.input_logical(2), 0);
  EXPECT_EQ(f.devices.input_logical(9), -240);
}

TEST(InputLogical, JoystickDetectedOnFirstUseAndMergedWithKeys) {
  Fixture f;
  f.settings.joystick_mode = -1;
  JoystickState stick;
  // Axes are centred by taking off 32768: x gives 65535 - 32768 = 32767 and y gives -100. Button
  // bit b answers to number b + 2, so bits 1 and 6 set numbers 3 and 8, while number 7 (bit 5)
  // stays 0.
  stick.x = 65535;
  stick.y = 32768 - 100;
  stick.buttons = (1u << 1) | (1u << 6);
  f.platform.input().connect_joystick(stick);
  EXPECT_EQ(f.devices.input_logical(0), 32767);
  // The query above turned the mode from -1 into 1 because a joystick answered. Without one it
  // becomes 0, as the second fixture shows.
  EXPECT_EQ(f.settings.joystick_mode, 1);
  EXPECT_EQ(f.devices.input_logical(1), -100);
  EXPECT_EQ(f.devices.input_logical(3), 1);
  EXPECT_EQ(f.devices.input_logical(7), 0);
  EXPECT_EQ(f.devices.input_logical(8), 1);
  f.hold({VK_LEFT});
  EXPECT_EQ(f.devices.input_logical(0), -4096000 + 32767);  // a pressed arrow dominates

  Fixture none;
  none.settings.joystick_mode = -1;
  EXPECT_EQ(none.devices.input_logical(0), 0);
  EXPECT_EQ(none.settings.joystick_mode, 0);
}

TEST(JoystickRaw, AxesHatAndButtons) {
  Fixture f;
  EXPECT_EQ(f.devices.joystick_raw(0), -1);  // no joystick answers
  JoystickState stick;
  stick.x = 0, stick.v = 40000, stick.pov = 9000, stick.buttons = 1u << 31 | 1u;
  f.platform.input().connect_joystick(stick);
  struct Case {
    int n;
    std::int32_t result;
  };
  // Axis values have 32768 taken off, so v gives 7232, while the hat at number 6 comes back
  // unchanged. Buttons start at number 8: bit 0 is number 8 and bit 31 is number 39. Number 40 is
  // past the last button and gives 0.
  const Case kCases[] = {{0, -32768}, {1, 0}, {5, 40000 - 32768}, {6, 9000}, {7, 0}, {8, 1}, {9, 0}, {39, 1}, {40, 0}};
  for (const Case& c : kCases) EXPECT_EQ(f.devices.joystick_raw(c.n), c.result) << c.n;
}

TEST(InputDevices, ButtonsKeysAndRelease) {
  Fixture f;
  f.hold({VK_LBUTTON, VK_MBUTTON, 'Q'});
  f.devices.update_button_flags();
  EXPECT_EQ(f.input.left_down, 1);
  EXPECT_EQ(f.input.middle_down, 1);
  EXPECT_EQ(f.input.right_down, 0);
  EXPECT_EQ(f.devices.key_state('Q'), 1);
  // 300 is beyond the 256 virtual keys and reads as not pressed.
  EXPECT_EQ(f.devices.key_state(300), 0);
  f.devices.release_held_keys();
  EXPECT_EQ(f.devices.key_state('Q'), 0);
  // Run again so that left_down is worked out from the keys as they are after the release.
  f.devices.update_button_flags();
  EXPECT_EQ(f.input.left_down, 0);
}

// The program's cursor pictures are the program's own; here shape n is picture 100 + n.
CursorPicture numbered_cursor(std::int32_t shape) { return {{100 + shape, 1, 1, {0xFF000000}}, {0, 0}}; }

TEST(InputDevices, CursorKindsShowTheirShape) {
  struct Case {
    std::int32_t kind;
    SystemCursor system;
    int resource;  // 0: the system shape
  };
  // Kinds 0 and 1 use system shapes. The others here ask the program's function, so kind 13 shows
  // picture 100 + 13 = 113.
  const Case kCases[] = {
      {0, SystemCursor::Arrow, 0}, {1, SystemCursor::Wait, 0},   {2, SystemCursor::Arrow, 102},
      {3, SystemCursor::Arrow, 103}, {7, SystemCursor::Arrow, 107}, {13, SystemCursor::Arrow, 113},
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.devices.set_program_cursors(numbered_cursor);
    f.platform.input().set_system_cursor(SystemCursor::Wait);  // something else before
    // With picture 999 in place, a resource of 0 below proves that a system kind takes the program
    // picture away again.
    f.platform.input().set_cursor_picture({ProgramPicture{999, 0, 0, {}}, {}});
    f.devices.set_cursor_kind(c.kind);
    EXPECT_EQ(f.input.cursor_kind, c.kind);
    EXPECT_EQ(f.platform.input().cursor_resource(), c.resource) << c.kind;
    if (c.resource == 0) {
      EXPECT_EQ(f.platform.input().system_cursor(), c.system) << c.kind;
    }
    // Two changes were made by the setup above and one by set_cursor_kind.
    EXPECT_EQ(f.platform.input().cursor_changes(), 3);
  }
  // Other kinds are stored and change nothing.
  Fixture f;
  f.devices.set_program_cursors(numbered_cursor);
  f.devices.set_cursor_kind(3);
  // 14 is just past the last kind with a shape and -1 just below the first. The one change counted
  // below is that of kind 3, whose picture 103 stays.
  for (const std::int32_t kind : {14, -1, 1000}) {
    f.devices.set_cursor_kind(kind);
    EXPECT_EQ(f.input.cursor_kind, kind);
  }
  EXPECT_EQ(f.platform.input().cursor_changes(), 1);
  EXPECT_EQ(f.platform.input().cursor_resource(), 103);
}

TEST(InputDevices, ProgramCursorsBeforeThereAreAnyChangeNothing) {
  Fixture f;
  // Kind 5 needs a program picture, but set_program_cursors has not been called. The kind is
  // stored all the same.
  f.devices.set_cursor_kind(5);
  EXPECT_EQ(f.input.cursor_kind, 5);
  EXPECT_EQ(f.platform.input().cursor_changes(), 0);
}

TEST(ClickRing, SecondPressOverwritesAndAdvanceClears) {
  ClickRing ring;
  ring.press(1, 10, 20);
  ring.press(1, 30, 40);
  EXPECT_EQ(ring.current().x, 30);
  EXPECT_EQ(ring.current().y, 40);
  EXPECT_EQ(ring.advance(), 0);
  EXPECT_EQ(ring.records[0].kind, 0);
  // With the advance above these make 16 steps, which bring the index back to 0.
  for (int i = 0; i < 15; ++i) ring.advance();
  EXPECT_EQ(ring.index, 0);
}

TEST(CharQueue, EntriesBeyond256AreDropped) {
  CharQueue queue;
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(queue.push(static_cast<std::uint16_t>(i)));
  // The refused entry must not overwrite anything: the count stays 256 and the last slot still
  // holds 255.
  EXPECT_FALSE(queue.push(0x82A0));
  EXPECT_EQ(queue.count, 256);
  EXPECT_EQ(queue.entries[255], 255);
}

}  // namespace
}  // namespace kobu::base

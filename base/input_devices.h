#pragma once
// The polled input queries behind the script input command: logical buttons that merge
// keyboard and joystick, raw joystick readings and raw key states; and the cursor shape.
#include <cstdint>

#include "base/host_state.h"
#include "base/input_state.h"
#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::base {

// Cursor shapes 2 to 13 are pictures that ship with the program.
inline constexpr std::int32_t kFirstProgramCursor = 2;
inline constexpr std::int32_t kLastProgramCursor = 13;
// The picture of a program cursor shape, kFirstProgramCursor to kLastProgramCursor.
using ProgramCursorSource = platform::CursorPicture (*)(std::int32_t shape);

class InputDevices {
 public:
  InputDevices(platform::Platform& platform, Settings& settings, HostState& state, InputState& input)
      : platform_(platform), settings_(settings), state_(state), input_(input) {}

  // Where the program cursors come from; until it is given, those shapes are stored and
  // change nothing on screen.
  void set_program_cursors(ProgramCursorSource source) { program_cursors_ = source; }

  // n from 0 to 9: directions, buttons and the wheel total; −1 for other n.
  std::int32_t input_logical(std::int32_t n);
  // n from 0 to 39: axes minus the centre, the hat, and single buttons; −1 when the joystick
  // does not answer.
  std::int32_t joystick_raw(std::int32_t n);
  // 1 while the key is down.
  std::int32_t key_state(std::int32_t virtual_key);
  // left_down, middle_down and right_down from the buttons' key states.
  void update_button_flags();
  // Lets go of every key the keyboard state reports as held (once at start-up).
  void release_held_keys();
  // Stores the cursor shape and shows it: 0 the system arrow, 1 the system wait cursor,
  // 2 to 13 the program's cursors; any other kind is stored and changes nothing.
  void set_cursor_kind(std::int32_t kind);

 private:
  platform::Platform& platform_;
  Settings& settings_;
  HostState& state_;
  InputState& input_;
  ProgramCursorSource program_cursors_ = nullptr;
};

}  // namespace kobu::base

#pragma once
// Timed input for headless runs (`--input FILE`): one event per line,
//   <ms> key down|up <key>      a key (name such as RETURN, LEFT, F10, NUMPAD0, or A, 7, 0x1B)
//   <ms> type "<text>"          characters, as typed through the input method (UTF-8 in the file)
//   <ms> move <x> <y>           the mouse to a client position
//   <ms> button left|right|middle down|up
//   <ms> click left|right|middle   a press and a release
//   <ms> wheel <delta>          120 per notch, negative towards the user
//   <ms> close                  the window's close button
//   <ms> focus on|off           the window gains or loses the focus
// <ms> counts from the start of the run's clock; events are delivered in file order once
// the clock has reached their time. '#' starts a comment; blank lines are ignored.
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_event.h"

namespace kobu::platform {

struct InputScript {
  std::vector<InputEvent> events;
  std::string error;   // what is wrong, when the text could not be read
  int error_line = 0;  // the line it is on
};

InputScript parse_input_script(std::string_view text);

}  // namespace kobu::platform

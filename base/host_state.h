#pragma once
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "platform/window_system.h"

namespace kobu::base {

// State shared by the main loop, the window procedure, the display and the interpreter.
struct HostState {
  // 0 running; 1 a subsystem asked to quit while the window exists; 2 the main window is
  // being destroyed or is gone. The interpreter stops at its next check when it is not 0.
  std::int32_t quit_flag = 0;
  platform::WindowHandle main_window = platform::kNoWindow;
  std::int32_t present_request = 0;
  // 1 while the display runs full screen (written by the display back end).
  std::int32_t fullscreen = 0;
  // Where the display back end places the game screen inside the client area, and how
  // many times enlarged (a full-screen desktop mode larger than the screen).
  platform::Point screen_origin;
  std::int32_t screen_scale = 1;
  // The sound device: 0 not yet opened, 1 ready, −1 opening failed (written by the sound
  // subsystem; the configuration file records it).
  std::int32_t sound_state = 0;
  // The title scripts set (CP932); the window shows "pause" instead while minimised.
  std::string window_title = "tarnwick";
  // A note the program shows in the title for a moment (a screenshot was saved), and the
  // title it covers, which comes back at `until_ms` of the game clock unless the game has
  // set another meanwhile.
  // A quick save (1) or quick load (2) the player asked for with the program's keys; done
  // by the save states at the end of the pass, between two passes of the scripts.
  std::int32_t quick_state_request = 0;
  struct TitleNote {
    bool shown = false;
    std::string text, covered;
    std::int32_t until_ms = 0;
  } title_note;
};

// A point of the client area as the scripts see it: relative to the game screen's origin
// and divided by its magnification (rounding down, so that a point just left of the screen
// stays left of it).
inline platform::Point client_to_screen_point(const HostState& state, platform::Point client) {
  const std::int64_t scale = state.screen_scale > 1 ? state.screen_scale : 1;
  auto floor_div = [scale](std::int64_t v) { return v >= 0 ? v / scale : -((-v + scale - 1) / scale); };
  return {static_cast<int>(floor_div(std::int64_t{client.x} - state.screen_origin.x)),
          static_cast<int>(floor_div(std::int64_t{client.y} - state.screen_origin.y))};
}

}  // namespace kobu::base

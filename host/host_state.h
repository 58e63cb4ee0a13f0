#pragma once
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "platform/window_system.h"

namespace kobu::host {

// State shared by the main loop, the window procedure, the display and the interpreter.
struct HostState {
  // 0 running; 1 a subsystem asked to quit while the window exists; 2 the main window is
  // being destroyed or is gone. The interpreter stops at its next check when it is not 0.
  std::int32_t quit_flag = 0;
  platform::WindowHandle main_window = platform::kNoWindow;
  std::int32_t present_request = 0;
  // 1 while the display runs full screen (written by the display back end).
  std::int32_t fullscreen = 0;
  // Where the display back end places the game screen inside the client area.
  platform::Point screen_origin;
  // The sound device: 0 not yet opened, 1 ready, −1 opening failed (written by the sound
  // subsystem; the configuration file records it).
  std::int32_t sound_state = 0;
  // The title scripts set (CP932); the window shows "pause" instead while minimised.
  std::string window_title = "tarnwick";
};

}  // namespace kobu::host

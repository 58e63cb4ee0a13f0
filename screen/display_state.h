#pragma once
// The display's own state: window or full screen, the depth mode, the screen's size, the
// depths of the display, where the screen sits inside a larger full-screen mode, and the
// two flags the window procedure and the presentation read. Whether DirectX and Direct3D
// are in use is part of the settings (base::Settings::use_directx, use_direct3d).
#include <cstdint>

namespace kobu::screen {

struct DisplayState {
  std::int32_t fullscreen = -1;  // −1 not yet set, 0 window, 1 full screen
  std::int32_t depth_mode = -1;  // last depth mode set: 0, 16 or 32
  // The screen's size until the first `screen` command: the first window is this small.
  std::int32_t screen_width = 210;
  std::int32_t screen_height = 49;
  std::int32_t display_depth = 32;     // bits per pixel of the display
  std::int32_t fullscreen_depth = 32;  // depth asked of full-screen modes
  // The screen's offset inside a larger full-screen mode, and its magnification there
  // (a desktop mode several times the screen's size shows it enlarged).
  std::int32_t centre_x = 0;
  std::int32_t centre_y = 0;
  std::int32_t scale = 1;
  bool switching = false;        // a full-screen change is under way
  bool transfer_failed = false;  // nothing more is presented
};

}  // namespace kobu::screen

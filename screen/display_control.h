#pragma once
// What the sprite commands (`screen`, `screeninfo`) ask of the display back end: the
// screen record, its size, window and full-screen switching and the display's metrics.
#include <cstdint>

namespace kobu::screen {

// The back end in use, as `screen` reports it.
enum class DisplayKind : std::int32_t { Gdi = 0, DirectDraw = 1, Direct3D9 = 2 };

class DisplayControl {
 public:
  virtual ~DisplayControl() = default;

  virtual bool screen_exists() const = 0;
  // Creates the screen record of width × height with a sprite table of `sprite_count`
  // records; false when it cannot be made.
  virtual bool create_screen(std::int32_t width, std::int32_t height, std::int32_t depth,
                             std::int32_t sprite_count) = 0;
  // Changes the screen's size: 0, or 1 when the change failed. The sprite table stays.
  virtual std::int32_t resize_screen(std::int32_t width, std::int32_t height, std::int32_t depth) = 0;
  // 0 window, 1 full screen; 0 on success, else the error of the change.
  virtual std::int32_t set_fullscreen(std::int32_t mode) = 0;
  // −1 not yet set, 0 window, 1 full screen.
  virtual std::int32_t fullscreen() const = 0;
  // The full-screen choice of the configuration, applied when the screen is created.
  virtual std::int32_t configured_fullscreen() const = 0;
  virtual void refresh_fullscreen_offsets() = 0;
  virtual DisplayKind kind() const = 0;
  virtual std::int32_t display_depth() const = 0;
  virtual std::int32_t screen_width() const = 0;
  virtual std::int32_t screen_height() const = 0;
  // Shows the main window maximised (what follows is the window procedure's).
  virtual void show_maximized() = 0;
};

}  // namespace kobu::screen

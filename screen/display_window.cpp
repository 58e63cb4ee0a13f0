// Where the main window goes: around the screen in the middle of the desktop, or over the
// whole display in full screen with the screen centred in it.
#include "base/message_pump.h"
#include "screen/display.h"
#include "screen/window_placement.h"

namespace kobu::screen {

void Display::update_placement() {
  FullscreenPlacement p;
  if (state_.fullscreen == 1 && screen_)
    p = fullscreen_placement(screen_->fullscreen_width, screen_->fullscreen_height, state_.screen_width,
                             state_.screen_height);
  state_.centre_x = p.centre_x;
  state_.centre_y = p.centre_y;
  state_.scale = p.scale;
  publish();
}

platform::PixelRect Display::window_rect() {
  platform::Display& display = platform_display();
  if (state_.fullscreen == 1) {
    const platform::DisplayMode desktop = display.current_mode();
    return {0, 0, desktop.width, desktop.height};
  }
  return windowed_rect(state_.screen_width, state_.screen_height, display.frame_metrics(window()),
                       display.maximized_area());
}

platform::PixelRect Display::initial_client_rect() {
  const platform::FrameMetrics metrics = platform_display().frame_metrics(platform::kNoWindow);
  return client_rect_of(
      windowed_rect(state_.screen_width, state_.screen_height, metrics, platform_display().maximized_area()), metrics);
}

void Display::place_window() {
  // After the release the window is on its way out with the picture it shows.
  if (released_) return;
  update_placement();
  if (window() != platform::kNoWindow) platform_display().move_window(window(), window_rect());
  if (movie_in_window()) movie_->movie_layout();
}

void Display::refresh_fullscreen_offsets() {
  if (state_.fullscreen != 1) return;
  update_placement();
  // The mode change may still be settling in the window's messages.
  base::pump_messages(platform_.windows());
  platform_.clock().sleep(100);
  update_placement();
}

// Black over the window's device context, from its client origin, the size of the window's
// rectangle. With Direct3D too: the device's back buffer keeps what it holds and nothing is
// presented; the next presentation paints over the black.
void Display::blacken_window() {
  if (window() == platform::kNoWindow || released_) return;
  const platform::PixelRect rect = window_rect();
  if (uses_direct_draw()) {
    if (screen_ && screen_->primary) screen_->primary->fill_window_black(window());
  } else {
    platform_display().fill_black(window(), {0, 0, rect.width, rect.height});
  }
}

}  // namespace kobu::screen

#include "host/display_messages.h"

#include <algorithm>

#include "engine/runtime.h"
#include "host/program_backdrop.h"

namespace kobu::host {

using namespace platform;

namespace {

// The backdrop where the window asks to be painted, at the same coordinates (the whole
// client area: the system validates what it asked for). A window the DirectDraw- or
// Direct3D-like presenter draws into is theirs alone: a GDI-like copy into it would take it
// from them on the desktop, so the backdrop is for GDI windows.
void paint_backdrop(engine::Runtime& runtime, WindowHandle window) {
  if (runtime.display.kind() != screen::DisplayKind::Gdi) return;
  const ProgramPicture picture = program_backdrop();
  const Size client = runtime.platform.windows().client_size(window);
  const PixelRect area{0, 0, std::min(client.width, picture.width), std::min(client.height, picture.height)};
  if (area.width <= 0 || area.height <= 0) return;
  runtime.platform.display().transfer(window, {picture.pixels.data(), picture.width, picture.width, picture.height},
                                      area, area);
}

}  // namespace

std::intptr_t on_paint(engine::Runtime& runtime, const Message& m) {
  const bool showable =
      runtime.display.screen_exists() && runtime.state.quit_flag == 0 && !runtime.diagnostics.dialog_shown();
  if (!showable) {
    paint_backdrop(runtime, m.window);
    return runtime.platform.windows().default_window_procedure(m);
  }
  // The movie's rectangle is left to the video window over it, which draws itself.
  if (showable && m.window == runtime.state.main_window) runtime.display.paint();
  // The default processing validates what was to be painted.
  return runtime.platform.windows().default_window_procedure(m);
}

std::intptr_t on_display_change(engine::Runtime& runtime, const Message& m) {
  screen::Display& display = runtime.display;
  if (!display.switching()) {
    if (display.fullscreen() != 0 && runtime.settings.desktop_bits <= 8)
      display.set_fullscreen(1);
    else
      display.place_window();
  }
  return runtime.platform.windows().default_window_procedure(m);
}

std::intptr_t on_alt_enter(engine::Runtime& runtime, const Message& m) {
  screen::Display& display = runtime.display;
  // Window-mode requests wait until the movie is gone.
  if (runtime.movie.movie_playing()) {
  } else if (display.fullscreen() == 1) {
    display.set_fullscreen(0);
  } else {
    // Maximising switches to full screen through the size message.
    runtime.platform.windows().show_window(m.window, SW_SHOWMAXIMIZED);
    display.refresh_fullscreen_offsets();
  }
  return runtime.platform.windows().default_window_procedure(m);
}

std::intptr_t on_system_command(engine::Runtime& runtime, const Message& m) {
  if ((m.wparam & 0xFFF0) == SC_MAXIMIZE) {
    if (runtime.movie.movie_playing()) return 0;
    runtime.platform.windows().show_window(m.window, SW_SHOWMAXIMIZED);
    runtime.display.refresh_fullscreen_offsets();
  }
  return runtime.platform.windows().default_window_procedure(m);
}

void display_on_size(engine::Runtime& runtime, const Message& m) {
  screen::Display& display = runtime.display;
  if (display.switching() || m.window != runtime.state.main_window) return;
  switch (m.wparam) {
    case SIZE_MAXIMIZED:
      display.set_fullscreen(1);
      break;
    case SIZE_MINIMIZED:
    case SIZE_RESTORED:
    case SIZE_MAXSHOW:
    case SIZE_MAXHIDE:
      break;
    default:
      display.place_window();
      break;
  }
}

void display_on_focus(engine::Runtime& runtime) { runtime.display.reenter_fullscreen(); }

}  // namespace kobu::host

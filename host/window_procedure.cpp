/*
 * Receives the window's messages and turns them into state that the rest of the program reads.
 * Mouse and character messages fill the runtime's input state, while painting, size and focus go
 * to the display handlers. Quick save and quick load are merely noted as requests. Closing takes
 * two steps: on_close asks and saves the configuration, and WM_DESTROY then stops the media and
 * releases the rest. Messages without a case of their own go to the default procedure.
 */
#include "host/window_procedure.h"

#include "base/input_devices.h"
#include "base/message_pump.h"
#include "engine/runtime.h"
#include "host/display_messages.h"
#include "host/main_loop.h"
#include "host/program_icons.h"
#include "host/screenshot_key.h"
#include "host/startup_settings.h"
#include "platform/virtual_keys.h"

namespace kobu::host {
namespace {

using namespace platform;

// Mouse messages carry client coordinates; scripts see them relative to the game screen.
Point screen_point(engine::Runtime& runtime, const Message& m) {
  return client_to_screen_point(runtime.state, {x_of_lparam(m.lparam), y_of_lparam(m.lparam)});
}

std::intptr_t on_size(engine::Runtime& runtime, const Message& m) {
  // The video window keeps its place over the screen: no resizing while it is there.
  if (runtime.movie.movie_playing()) return 0;
  WindowSystem& windows = runtime.platform.windows();
  switch (m.wparam) {
    case SIZE_MINIMIZED:
      windows.set_title(m.window, "pause");
      windows.set_icon(m.window, program_icon(kMinimisedIcon));
      break;
    case SIZE_MAXIMIZED:
    case SIZE_RESTORED:
    case SIZE_MAXSHOW:
    case SIZE_MAXHIDE:
      // The title comes from the state because the window itself still says "pause" after being
      // minimised.
      windows.set_title(m.window, runtime.state.window_title);
      windows.set_icon(m.window, program_icon(kWindowIcon));
      break;
    default: break;
  }
  display_on_size(runtime, m);
  return windows.default_window_procedure(m);
}

// When scripts intercept closing, this just records the request and the window stays. Otherwise a
// confirmed quit writes the configuration before the window is destroyed, as WM_DESTROY releases
// what the program holds. The default procedure is not called, because it would destroy the window
// even after a refusal.
std::intptr_t on_close(engine::Runtime& runtime, const Message& m) {
  if (runtime.input.close_intercept) {
    runtime.input.close_requested = 1;
    return 0;
  }
  if (runtime.diagnostics.confirm_quit(runtime.state.main_window)) {
    write_config_file(runtime.settings, runtime.state.fullscreen, runtime.state.sound_state, runtime.platform.files());
    runtime.platform.windows().destroy_window(m.window);
    if (m.window == runtime.state.main_window) runtime.state.main_window = kNoWindow;
  }
  return 0;
}

// Uses the default hit test to decide on the cursor: it is hidden only over the client area of the
// active main window, and only when cursor_visibility is 0.
std::intptr_t on_hit_test(engine::Runtime& runtime, const Message& m) {
  WindowSystem& windows = runtime.platform.windows();
  const std::intptr_t hit = windows.default_window_procedure(m);
  const bool show = hit != HTCLIENT || windows.active_window() != runtime.state.main_window ||
                    runtime.input.cursor_visibility != 0;
  Input& input = runtime.platform.input();
  if (show) {
    // show_cursor moves a counter by one and the cursor shows while that is 0 or more, so one call
    // may not be enough: from -3 it takes three. The loops make at least one call even if the
    // cursor is already right.
    while (input.show_cursor(true) < 0) {
    }
  } else {
    while (input.show_cursor(false) >= 0) {
    }
  }
  return hit;
}

}  // namespace

std::intptr_t window_procedure(engine::Runtime& runtime, const Message& m) {
  WindowSystem& windows = runtime.platform.windows();
  base::InputState& input = runtime.input;
  base::InputDevices& devices = runtime.devices;
  switch (m.message) {
    case WM_CREATE:
    case WM_SYSCOLORCHANGE:
      return 0;
    case WM_DESTROY:
    case WM_ENDSESSION:
      runtime.media.midi_stop();
      runtime.media.cd_stop();
      release_all(runtime);
      // Other code, such as take_screenshot and end_title_note, tests for kNoWindow before
      // touching the window.
      if (m.window == runtime.state.main_window) runtime.state.main_window = kNoWindow;
      return windows.default_window_procedure(m);
    case WM_SIZE:
      return on_size(runtime, m);
    case WM_ACTIVATE:
      // A full-screen change activates and deactivates the window by itself.
      if (low_word(m.wparam) == WA_INACTIVE && !runtime.display.switching()) {
        // A button let go over another window may send no release here, so both count as up once
        // the window loses activation.
        input.left_down = 0;
        input.right_down = 0;
        runtime.display.focus_lost();
      }
      return windows.default_window_procedure(m);
    case WM_SETFOCUS: {
      // The result is kept across the pump and the display's work, so the caller gets the default
      // procedure's answer.
      const std::intptr_t result = windows.default_window_procedure(m);
      base::pump_messages(windows);
      display_on_focus(runtime);
      return result;
    }
    case WM_PAINT:
      return on_paint(runtime, m);
    case WM_DISPLAYCHANGE:
      return on_display_change(runtime, m);
    case WM_CLOSE:
      return on_close(runtime, m);
    case WM_NCHITTEST:
      return on_hit_test(runtime, m);
    case WM_CHAR:
      // A plain character is one byte; WM_IME_CHAR below keeps 16 bits because it can carry both
      // bytes of a double-byte character.
      input.char_queue.push(static_cast<std::uint16_t>(m.wparam & 0xFF));
      return 0;
    case WM_IME_CHAR:
      input.char_queue.push(static_cast<std::uint16_t>(m.wparam & 0xFFFF));
      return 0;
    case WM_SYSKEYDOWN:
      // F10 and Alt stop here because the default procedure would start menu mode with them,
      // taking the keyboard from the game.
      if (m.wparam == VK_F10) return 1;
      if (m.wparam == VK_MENU) return 0;
      if (m.wparam == VK_RETURN) return on_alt_enter(runtime, m);
      return windows.default_window_procedure(m);
    case WM_SYSKEYUP:
      if (m.wparam == VK_F10) return 1;
      return windows.default_window_procedure(m);
    case WM_SYSCOMMAND:
      return on_system_command(runtime, m);
    case WM_MOUSEMOVE: {
      const Point p = screen_point(runtime, m);
      input.mouse_x = p.x;
      input.mouse_y = p.y;
      devices.update_button_flags();
      return windows.default_window_procedure(m);
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const Point p = screen_point(runtime, m);
      const bool left = m.message == WM_LBUTTONDOWN;
      (left ? input.left_clicks : input.right_clicks).press(left ? 1 : 2, p.x, p.y);
      devices.update_button_flags();
      return windows.default_window_procedure(m);
    }
    case WM_LBUTTONUP:
      devices.update_button_flags();
      return 0;
    case WM_RBUTTONUP:
      devices.update_button_flags();
      // The default procedure makes the context menu message out of this one, so the right button
      // is passed on where the left is not.
      return windows.default_window_procedure(m);
    case WM_MBUTTONDOWN: {
      const Point p = screen_point(runtime, m);
      input.middle_clicks.press(3, p.x, p.y);
      // The middle button's state is kept by these two messages alone, without
      // update_button_flags.
      input.middle_down = 1;
      return windows.default_window_procedure(m);
    }
    case WM_MBUTTONUP:
      input.middle_down = 0;
      return windows.default_window_procedure(m);
    case MM_MCINOTIFY:
      runtime.media.mci_notify(static_cast<std::uint32_t>(m.wparam), static_cast<MciDeviceId>(m.lparam));
      return 0;
    case WM_MOUSEWHEEL:
      // The high word is signed: 0xFF88 counts as -120. Turns add up, so several between two reads
      // are not lost.
      input.wheel_total += static_cast<std::int16_t>(high_word(m.wparam));
      return 0;
    case WM_APP_SCREENSHOT:
      take_screenshot(runtime);
      return 0;
    case WM_APP_KEPT_KEY:
      if (!runtime.kept_keys) return 0;
      // The value 2 has to be tested first, since the other branch would take it for true like any
      // value but 0.
      if (m.lparam == 2) runtime.kept_keys->kept_key_repeated(static_cast<int>(m.wparam));
      else runtime.kept_keys->kept_key(static_cast<int>(m.wparam), m.lparam != 0);
      return 0;
    case WM_APP_KEPT_WHEEL:
      if (runtime.kept_keys) runtime.kept_keys->kept_wheel(static_cast<std::int16_t>(high_word(m.wparam)));
      return 0;
    case WM_APP_KEPT_CLICK:
      if (runtime.kept_keys)
        runtime.kept_keys->kept_click(x_of_lparam(m.lparam), y_of_lparam(m.lparam));
      return 0;
    case WM_APP_QUICK_SAVE:
      // 1 asks for a save and 2 for a load. There is one slot, so a later request replaces one not
      // yet taken up.
      runtime.state.quick_state_request = 1;
      return 0;
    case WM_APP_QUICK_LOAD:
      runtime.state.quick_state_request = 2;
      return 0;
    default:
      return windows.default_window_procedure(m);
  }
}

}  // namespace kobu::host

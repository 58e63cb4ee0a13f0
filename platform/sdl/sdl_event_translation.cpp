// How SDL's events become the messages of the queue (part of SdlWindowSystem).
#include <algorithm>
#include <limits>

#include "platform/sdl/input_messages.h"
#include "platform/sdl/sdl_keymap.h"
#include "platform/sdl/sdl_window_system.h"
#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {

void SdlWindowSystem::gather_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) translate_event(event);
}

void SdlWindowSystem::translate_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      translate_quit();
      break;
    case SDL_WINDOWEVENT:
      translate_window_event(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      translate_key_event(event.key);
      break;
    case SDL_TEXTINPUT:
      if (input_kept_) break;
      if (const WindowHandle handle = input_window(event.text.windowID)) {
        // The input method hands its composed text over as typed text.
        if (Window* window = find(handle)) window->composing = false;
        for (const Message& m : character_messages(handle, event.text.text)) queue_.push_back(m);
      }
      break;
    case SDL_TEXTEDITING:
      translate_text_editing(event.edit);
      break;
    case SDL_MOUSEMOTION:
      if (const WindowHandle handle = handle_of(event.motion.windowID)) {
        const Point p = window_to_client(*find(handle), {event.motion.x, event.motion.y});
        queue_.push_back({handle, WM_MOUSEMOVE, mouse_key_flags(keys_), make_lparam(p.x, p.y)});
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      translate_mouse_button(event.button);
      break;
    case SDL_MOUSEWHEEL:
      translate_mouse_wheel(event.wheel);
      break;
    default:
      break;
  }
}

void SdlWindowSystem::translate_window_event(const SDL_WindowEvent& event) {
  const WindowHandle handle = handle_of(event.windowID);
  Window* window = find(handle);
  if (window == nullptr) return;
  // WM_ACTIVATE tells in its high word whether the window is minimized.
  const std::uintptr_t minimized =
      window->state == ShowState::Minimized ? std::uintptr_t{1} << 16 : 0;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      queue_.push_back({handle, WM_CLOSE, 0, 0});
      break;
    case SDL_WINDOWEVENT_SHOWN:
      if (window->state == ShowState::Hidden) window->state = ShowState::Normal;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      // X11 unmaps a window it minimizes; that window is minimized, not hidden.
      if (window->state != ShowState::Minimized) window->state = ShowState::Hidden;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      window->state = ShowState::Minimized;
      queue_size(handle, SIZE_MINIMIZED);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      window->state = ShowState::Maximized;
      queue_size(handle, SIZE_MAXIMIZED);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      window->state = ShowState::Normal;
      queue_size(handle, SIZE_RESTORED);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      // While minimized or maximized the size belongs to that state and is told with it;
      // the flags are checked too because SDL reports the new size before the new state.
      const Uint32 flags = SDL_GetWindowFlags(window->sdl);
      const bool min_or_max = (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0 ||
                              window->state == ShowState::Minimized ||
                              window->state == ShowState::Maximized;
      if (!min_or_max) queue_size(handle, SIZE_RESTORED);
      // An enlarged window shows the picture somewhere else now, whether or not the
      // system tells it to repaint what it uncovered.
      if (window->scaled) invalidate(handle);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      sdl_reports_focus_ = true;
      // The lock keys may have been switched while another program had the keyboard.
      sync_lock_toggles();
      queue_.push_back({handle, WM_ACTIVATE, WA_ACTIVE | minimized, 0});
      queue_.push_back({handle, WM_SETFOCUS, 0, 0});
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A composition does not follow the keyboard elsewhere; should the input method not
      // say so, the flag must not keep the game's keys silent.
      window->composing = false;
      queue_.push_back({handle, WM_ACTIVATE, WA_INACTIVE | minimized, 0});
      queue_.push_back({handle, WM_KILLFOCUS, 0, 0});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      invalidate(handle);
      break;
    default:
      break;
  }
}

void SdlWindowSystem::translate_key_event(const SDL_KeyboardEvent& event) {
  const int vk = virtual_key_from_scancode(event.keysym.scancode);
  if (vk == 0) return;
  const bool down = event.type == SDL_KEYDOWN;
  const bool repeat = event.repeat != 0;
  if (const std::uint32_t own = program_key_message(vk)) {
    if (const WindowHandle handle = input_window(event.windowID); handle && down && !repeat)
      queue_.push_back({handle, own, 0, 0});
    return;
  }
  if (input_kept_) {
    // A key held for the game before all input was kept comes up for it still.
    if (!down && keys_.held(vk)) keys_.release(vk);
    if (const WindowHandle handle = input_window(event.windowID))
      queue_.push_back({handle, WM_APP_KEPT_KEY, static_cast<std::uintptr_t>(vk), down ? (repeat ? 2 : 1) : 0});
    return;
  }
  if (kept_key(vk)) {
    if (const WindowHandle handle = input_window(event.windowID); handle && !repeat)
      queue_.push_back({handle, WM_APP_KEPT_KEY, static_cast<std::uintptr_t>(vk), down ? 1 : 0});
    return;
  }
  if (down) {
    keys_.press(vk, repeat);
  } else {
    keys_.release(vk);
  }
  if (const WindowHandle handle = input_window(event.windowID)) {
    queue_.push_back(key_message(handle, vk, down, repeat, keys_.held(VK_MENU)));
  }
}

void SdlWindowSystem::translate_mouse_button(const SDL_MouseButtonEvent& event) {
  int vk = 0;
  std::uint32_t down_message = 0, up_message = 0;
  switch (event.button) {
    case SDL_BUTTON_LEFT:
      vk = VK_LBUTTON, down_message = WM_LBUTTONDOWN, up_message = WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      vk = VK_RBUTTON, down_message = WM_RBUTTONDOWN, up_message = WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      vk = VK_MBUTTON, down_message = WM_MBUTTONDOWN, up_message = WM_MBUTTONUP;
      break;
    default:
      return;
  }
  const bool down = event.type == SDL_MOUSEBUTTONDOWN;
  if (input_kept_) {
    // Only a button held before comes up; a left press is the overlay's.
    if (!down) keys_.release(vk);
    if (const WindowHandle handle = handle_of(event.windowID); handle && down && vk == VK_LBUTTON) {
      const Point p = window_to_client(*find(handle), {event.x, event.y});
      queue_.push_back({handle, WM_APP_KEPT_CLICK, 0, make_lparam(p.x, p.y)});
    }
    return;
  }
  if (down) {
    keys_.press(vk);
  } else {
    keys_.release(vk);
  }
  if (const WindowHandle handle = handle_of(event.windowID)) {
    const Point p = window_to_client(*find(handle), {event.x, event.y});
    queue_.push_back({handle, down ? down_message : up_message, mouse_key_flags(keys_), make_lparam(p.x, p.y)});
  }
}

void SdlWindowSystem::translate_mouse_wheel(const SDL_MouseWheelEvent& event) {
  const int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
  if (notches == 0) return;
  const WindowHandle handle = handle_of(event.windowID);
  Window* window = find(handle);
  if (window == nullptr) return;
  const long long delta =
      std::clamp<long long>(static_cast<long long>(notches) * WHEEL_DELTA,
                            std::numeric_limits<std::int16_t>::min(),
                            std::numeric_limits<std::int16_t>::max());
  const auto high = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta));
  // Unlike the other mouse messages, the wheel's position is in screen coordinates.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window->sdl, &x, &y);
  queue_.push_back({handle, input_kept_ ? WM_APP_KEPT_WHEEL : WM_MOUSEWHEEL,
                    (static_cast<std::uintptr_t>(high) << 16) | mouse_key_flags(keys_),
                    make_lparam(x + event.mouseX, y + event.mouseY)});
}

// An editing event carries the text being composed; an empty one ends the composition.
void SdlWindowSystem::translate_text_editing(const SDL_TextEditingEvent& event) {
  if (Window* window = find(input_window(event.windowID))) window->composing = event.text[0] != '\0';
}

void SdlWindowSystem::translate_quit() {
  // SDL_QUIT comes after the close event of the last window (one close is enough) and
  // for SIGINT/SIGTERM, which then close the main window as the user would.
  const bool close_waiting = std::any_of(queue_.begin(), queue_.end(),
                                         [](const Message& m) { return m.message == WM_CLOSE; });
  if (close_waiting || windows_.empty()) return;
  queue_.push_back({windows_.begin()->first, WM_CLOSE, 0, 0});
}

}  // namespace kobu::platform::sdl

#include "platform/sdl/sdl_window_system.h"

#include "platform/text/key_characters.h"
#include "platform/virtual_keys.h"

#include <algorithm>
#include <cstdio>

#include "platform/sdl/black_window_background.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/text/text_encoding.h"
#include "platform/virtual_keys.h"

namespace kobu::platform::sdl {

SdlWindowSystem::SdlWindowSystem(KeyStateTable& keys) : keys_(keys) {
  // Typed characters only arrive while SDL's text input is on.
  SDL_StartTextInput();
  // Key events tell of later changes, so a Caps Lock or Num Lock that is already on at start is
  // read here.
  sync_lock_toggles();
}

SdlWindowSystem::~SdlWindowSystem() {
  for (auto& [handle, window] : windows_) SDL_DestroyWindow(window.sdl);
}

// A second class of the same name is refused and the first stays. The stored copy is shared with
// the windows made from it.
bool SdlWindowSystem::register_class(const WindowClass& window_class) {
  if (window_class.name.empty() || classes_.contains(window_class.name)) return false;
  classes_.emplace(window_class.name, std::make_shared<const WindowClass>(window_class));
  return true;
}

namespace {

// A window a GPU device will draw into is made for OpenGL at once: SDL would otherwise make
// the window again in place the first time a context is created for it, unmapping the
// window the user sees and mapping a new one (which also takes the keyboard again). Without
// OpenGL (a driver without it) the window is made as it can be. The other presenters draw
// without OpenGL, and their windows are made without it, which spares loading the driver.
SDL_Window* make_sdl_window(const std::string& title_utf8, const WindowParams& params, Uint32 flags, bool opengl) {
  const int width = std::max(1, params.width), height = std::max(1, params.height);
  if (opengl) {
    if (SDL_Window* window = SDL_CreateWindow(title_utf8.c_str(), params.x, params.y, width, height,
                                              flags | SDL_WINDOW_OPENGL))
      return window;
  }
  return SDL_CreateWindow(title_utf8.c_str(), params.x, params.y, width, height, flags);
}

}  // namespace

WindowHandle SdlWindowSystem::create_window(const WindowParams& params) {
  const auto found = classes_.find(params.class_name);
  if (found == classes_.end()) return kNoWindow;

  const bool visible = (params.style & WS_VISIBLE) != 0;
  // Shown only once it stands where it stays, enlarged and painted black.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  // A popup without a caption is how the games ask for a frameless (full-screen) window.
  if ((params.style & WS_POPUP) != 0 && (params.style & WS_CAPTION) == 0) {
    flags |= SDL_WINDOW_BORDERLESS;
  }
  if ((params.ex_style & WS_EX_TOPMOST) != 0) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // A framed window is the one the user may enlarge; its picture is scaled to fit.
  const bool framed = (params.style & WS_CAPTION) == WS_CAPTION;
  if (framed) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;

  SDL_Window* sdl_window = make_sdl_window(cp932_to_utf8(params.title), params, flags, params.for_gpu_device);
  if (sdl_window == nullptr) {
    std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
    return kNoWindow;
  }
  give_black_background(sdl_window);

  const WindowHandle handle = next_handle_++;
  Window& window = windows_[handle];
  window.sdl = sdl_window;
  window.window_class = found->second;
  window.title = params.title;
  window.state = ShowState::Hidden;
  window.scaled = framed;
  if (framed) place_client(handle, {params.x, params.y, params.width, params.height});

  // The window exists for the procedure during WM_CREATE (it may set the title, look up
  // the handle, ...); -1 refuses the creation.
  if (send_message({handle, WM_CREATE, 0, 0}) == -1) {
    if (auto it = windows_.find(handle); it != windows_.end()) {
      SDL_DestroyWindow(it->second.sdl);
      windows_.erase(it);
    }
    return kNoWindow;
  }
  if (visible) {
    if (Window* made = find(handle)) {
      SDL_ShowWindow(made->sdl);
      made->state = ShowState::Normal;
    }
  }
  return handle;
}

bool SdlWindowSystem::destroy_window(WindowHandle handle) {
  Window* window = find(handle);
  // A procedure that destroys its window again while handling WM_DESTROY is ignored.
  if (window == nullptr || window->destroying) return false;
  // Set before the messages go out, so that a nested call returns above instead of sending them a
  // second time.
  window->destroying = true;
  send_message({handle, WM_DESTROY, 0, 0});
  send_message({handle, WM_NCDESTROY, 0, 0});
  // The entry stays in the map through both messages, so the procedure can still use the handle.
  // Messages left in the queue for the window do no harm later: send_message no longer finds it
  // and returns 0.
  if (auto it = windows_.find(handle); it != windows_.end()) {
    SDL_DestroyWindow(it->second.sdl);
    windows_.erase(it);
  }
  if (focus_ == handle) focus_ = kNoWindow;
  return true;
}

bool SdlWindowSystem::is_window(WindowHandle handle) { return find(handle) != nullptr; }

// The map is ordered by handle, so among several windows of one class the oldest is returned.
WindowHandle SdlWindowSystem::find_window(std::string_view class_name) {
  for (const auto& [handle, window] : windows_) {
    if (window.window_class->name == class_name) return handle;
  }
  return kNoWindow;
}

void SdlWindowSystem::set_foreground_window(WindowHandle handle) {
  Window* window = find(handle);
  if (window == nullptr) return;
  focus_ = handle;
  SDL_RaiseWindow(window->sdl);
}

void SdlWindowSystem::set_title(WindowHandle handle, std::string_view title_cp932) {
  Window* window = find(handle);
  if (window == nullptr) return;
  // The CP932 bytes are kept for title to return unchanged; SDL gets the UTF-8 form.
  window->title = std::string(title_cp932);
  SDL_SetWindowTitle(window->sdl, cp932_to_utf8(title_cp932).c_str());
}

void SdlWindowSystem::set_clipboard_text(std::string_view text_cp932) {
  SDL_SetClipboardText(cp932_to_utf8(text_cp932).c_str());
}

void SdlWindowSystem::set_icon(WindowHandle handle, const ProgramPicture& icon) {
  Window* window = find(handle);
  if (window == nullptr) return;
  if (SDL_Surface* surface = surface_of(icon)) {
    SDL_SetWindowIcon(window->sdl, surface);  // SDL keeps a copy
    SDL_FreeSurface(surface);
  }
}

std::string SdlWindowSystem::title(WindowHandle handle) {
  const Window* window = find(handle);
  return window != nullptr ? window->title : std::string();
}

// Passes the request to SDL, records the state, and sends WM_SIZE directly if the state changed to
// anything but hidden. SW_SHOW on a minimized window keeps the state and sends nothing; SW_RESTORE
// on it gives Normal and SIZE_RESTORED.
void SdlWindowSystem::show_window(WindowHandle handle, int show_command) {
  Window* window = find(handle);
  if (window == nullptr) return;
  const ShowState before = window->state;
  const bool min_or_max = before == ShowState::Minimized || before == ShowState::Maximized;
  ShowState after = before;
  switch (show_command) {
    case SW_HIDE:
      SDL_HideWindow(window->sdl);
      after = ShowState::Hidden;
      break;
    case SW_SHOW:  // keeps a minimized or maximized window so
      SDL_ShowWindow(window->sdl);
      if (before == ShowState::Hidden) after = ShowState::Normal;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      SDL_ShowWindow(window->sdl);
      if (min_or_max || show_command == SW_RESTORE) SDL_RestoreWindow(window->sdl);
      after = ShowState::Normal;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      SDL_MinimizeWindow(window->sdl);
      after = ShowState::Minimized;
      break;
    case SW_SHOWMAXIMIZED:
      SDL_MaximizeWindow(window->sdl);
      SDL_ShowWindow(window->sdl);
      after = ShowState::Maximized;
      break;
    default:
      return;
  }
  // Stored before the send, so a procedure that asks for show_state while handling WM_SIZE gets
  // the new state.
  window->state = after;
  if (after == before || after == ShowState::Hidden) return;

  const std::uintptr_t type = after == ShowState::Minimized   ? SIZE_MINIMIZED
                              : after == ShowState::Maximized ? SIZE_MAXIMIZED
                                                              : SIZE_RESTORED;
  const auto report = size_report(handle, type);
  window->told_size = report;
  send_message({handle, WM_SIZE, report.first, report.second});
}

ShowState SdlWindowSystem::show_state(WindowHandle handle) {
  const Window* window = find(handle);
  return window != nullptr ? window->state : ShowState::Hidden;
}

Size SdlWindowSystem::client_size(WindowHandle handle) {
  const Window* window = find(handle);
  return window != nullptr ? game_client_size(*window) : Size{};
}

void SdlWindowSystem::set_client_size(WindowHandle handle, Size size) {
  Window* window = find(handle);
  if (window == nullptr) return;
  if (window->scaled) resize_scaled(*window, size);
  else SDL_SetWindowSize(window->sdl, std::max(1, size.width), std::max(1, size.height));
}

Point SdlWindowSystem::screen_to_client(WindowHandle handle, Point screen_point) {
  const Window* window = find(handle);
  if (window == nullptr) return screen_point;
  Point origin;
  SDL_GetWindowPosition(window->sdl, &origin.x, &origin.y);
  return window_to_client(*window, {screen_point.x - origin.x, screen_point.y - origin.y});
}

Point SdlWindowSystem::client_to_screen(WindowHandle handle, Point client_point) {
  const Window* window = find(handle);
  if (window == nullptr) return client_point;
  Point origin;
  SDL_GetWindowPosition(window->sdl, &origin.x, &origin.y);
  const Point p = client_to_window(*window, client_point);
  return {origin.x + p.x, origin.y + p.y};
}

WindowHandle SdlWindowSystem::active_window() {
  if (SDL_Window* focused = SDL_GetKeyboardFocus()) {
    if (const WindowHandle handle = handle_of(SDL_GetWindowID(focused))) return handle;
  }
  // Once SDL has reported focus it is the authority: no focus means the user is in
  // another program. Drivers without a desktop (dummy, offscreen) never report it, so
  // there the window last given focus counts as active.
  if (sdl_reports_focus_) return kNoWindow;
  return find(focus_) != nullptr ? focus_ : kNoWindow;
}

void SdlWindowSystem::set_focus(WindowHandle handle) {
  Window* window = find(handle);
  if (window == nullptr) return;
  // Recorded even when nothing is raised below, because active_window falls back on it.
  focus_ = handle;
  // Focus moves between windows of a program that is active; it does not pull the program
  // in front of the one the user is working in.
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (focused != nullptr && focused != window->sdl && handle_of(SDL_GetWindowID(focused))) {
    SDL_RaiseWindow(window->sdl);
  }
}

// Paints at once instead of waiting for the queue, and does nothing when no paint is pending.
void SdlWindowSystem::update_window(WindowHandle handle) {
  const Window* window = find(handle);
  if (window != nullptr && window->paint_pending) send_message({handle, WM_PAINT, 0, 0});
}

void SdlWindowSystem::invalidate(WindowHandle handle) {
  Window* window = find(handle);
  if (window == nullptr) return;
  window->paint_pending = true;
  // Repeated calls before the queue is read leave one WM_PAINT waiting, not one for each call.
  if (!queued(handle, WM_PAINT)) queue_.push_back({handle, WM_PAINT, 0, 0});
}

bool SdlWindowSystem::peek_message(Message& message) {
  gather_events();
  if (before_peek_) before_peek_();
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  // Recorded as the game gets it: after every mapping of the platform's.
  if (recorder_) recorder_->record(message);
  return true;
}

void SdlWindowSystem::translate_message(const Message& message) {
  // Printable characters do not come from key messages here but from SDL's text input,
  // which applies the keyboard layout and the input method; the control characters
  // (Enter, Backspace, Tab, Escape, Control+letter) it never sends come from the keys.
  const Message character = character_message_for(message, keys_.held(VK_CONTROL));
  // Put at the front, so the character comes right after its key message and ahead of messages
  // already waiting.
  if (character.message != WM_NULL) queue_.push_front(character);
}

std::intptr_t SdlWindowSystem::dispatch_message(const Message& message) {
  return send_message(message);
}

// Runs the procedure inside the call and returns its answer; 0 also stands for a window that is
// gone. A pointer from find must not be used after a send without a new lookup, because the
// procedure can destroy the window.
std::intptr_t SdlWindowSystem::send_message(const Message& message) {
  const Window* window = find(message.window);
  if (window == nullptr) return 0;
  // Held for the call: the procedure may destroy its own window meanwhile.
  const std::shared_ptr<const WindowClass> window_class = window->window_class;
  if (!window_class->procedure) return default_window_procedure(message);
  return window_class->procedure(message);
}

void SdlWindowSystem::post_message(const Message& message) { queue_.push_back(message); }

// WM_CLOSE destroys the window, so WM_DESTROY and WM_NCDESTROY are sent from inside this call.
// WM_PAINT clears the flag that update_window tests.
std::intptr_t SdlWindowSystem::default_window_procedure(const Message& message) {
  switch (message.message) {
    case WM_CLOSE:
      destroy_window(message.window);
      return 0;
    case WM_NCHITTEST:
      return HTCLIENT;
    case WM_PAINT:
      if (Window* window = find(message.window)) window->paint_pending = false;
      return 0;
    default:
      return 0;
  }
}

SDL_Window* SdlWindowSystem::sdl_window(WindowHandle handle) {
  const Window* window = find(handle);
  return window != nullptr ? window->sdl : nullptr;
}

bool SdlWindowSystem::paint_now(std::uint32_t sdl_window_id) {
  const WindowHandle handle = handle_of(sdl_window_id);
  Window* window = find(handle);
  if (window == nullptr) return false;
  // Set first, so the window counts as due for painting even if nothing invalidated it.
  window->paint_pending = true;
  send_message({handle, WM_PAINT, 0, 0});
  return true;
}

bool SdlWindowSystem::composing(WindowHandle handle) {
  const Window* window = find(handle);
  return window != nullptr && window->composing;
}

void SdlWindowSystem::end_composition(WindowHandle handle) {
  if (Window* window = find(handle)) window->composing = false;
}

// A std::map keeps its nodes in place, so the pointer survives the adding of other windows and is
// good until this entry is erased.
SdlWindowSystem::Window* SdlWindowSystem::find(WindowHandle handle) {
  const auto it = windows_.find(handle);
  return it != windows_.end() ? &it->second : nullptr;
}

// The map is keyed by our handles, so an SDL id is matched by asking the windows in turn. SDL uses
// 0 for no window.
WindowHandle SdlWindowSystem::handle_of(std::uint32_t sdl_window_id) const {
  if (sdl_window_id == 0) return kNoWindow;
  for (const auto& [handle, window] : windows_) {
    if (SDL_GetWindowID(window.sdl) == sdl_window_id) return handle;
  }
  return kNoWindow;
}

WindowHandle SdlWindowSystem::input_window(std::uint32_t sdl_window_id) {
  const WindowHandle handle = handle_of(sdl_window_id);
  return handle != kNoWindow ? handle : active_window();
}

// A minimized window reports the size 0. Otherwise the client size is packed into one value the
// way WM_SIZE carries it.
std::pair<std::uintptr_t, std::intptr_t> SdlWindowSystem::size_report(WindowHandle handle,
                                                                     std::uintptr_t type) {
  if (type == SIZE_MINIMIZED) return {type, 0};
  const Size size = client_size(handle);
  return {type, make_lparam(size.width, size.height)};
}

// Drops a report equal to the last one told, type included. After show_window has sent
// SIZE_MAXIMIZED at 1920 x 1080, the same report from SDL is not queued, but SIZE_RESTORED at that
// size is.
void SdlWindowSystem::queue_size(WindowHandle handle, std::uintptr_t type) {
  Window* window = find(handle);
  if (window == nullptr) return;
  const auto report = size_report(handle, type);
  if (window->told_size == report) return;
  // Noted when queued, not when delivered, so two equal reports before the next peek give one
  // message.
  window->told_size = report;
  queue_.push_back({handle, WM_SIZE, report.first, report.second});
}

bool SdlWindowSystem::queued(WindowHandle handle, std::uint32_t message) const {
  return std::any_of(queue_.begin(), queue_.end(), [&](const Message& m) {
    return m.window == handle && m.message == message;
  });
}

void SdlWindowSystem::sync_lock_toggles() {
  const SDL_Keymod mods = SDL_GetModState();
  keys_.set_toggled(VK_CAPITAL, (mods & KMOD_CAPS) != 0);
  keys_.set_toggled(VK_NUMLOCK, (mods & KMOD_NUM) != 0);
}

}  // namespace kobu::platform::sdl

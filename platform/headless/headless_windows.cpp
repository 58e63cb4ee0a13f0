/*
 * Imitates a window system in memory: a table of classes, a table of windows and one message
 * queue. Sent messages run the class's procedure at once, inside the caller; posted ones and
 * WM_PAINT wait until peek_message takes them and dispatch_message sends them on. Creating,
 * showing, resizing, activating and destroying a window all send messages, so a procedure can call
 * back in here before the outer call returns. State is therefore written before the message that
 * reports it goes out.
 */
#include "platform/headless/headless_windows.h"

#include <algorithm>
#include <new>

#include "platform/text/key_characters.h"
#include "platform/virtual_keys.h"

namespace kobu::platform {
namespace {

// A client-area picture of `size`, opaque black; false (picture unchanged) when the memory
// cannot be had.
bool make_picture(std::vector<std::uint32_t>& picture, Size size) {
  try {
    // Negative sides count as 0, and the product is taken in size_t. The new picture is complete
    // before the swap, so a failed allocation leaves the old one whole.
    std::vector<std::uint32_t> fresh(static_cast<std::size_t>(std::max(0, size.width)) * std::max(0, size.height),
                                     0xFF000000u);
    picture.swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The WM_SIZE wParam for a state; Hidden and Normal both give SIZE_RESTORED.
std::uintptr_t size_type(ShowState state) {
  switch (state) {
    case ShowState::Minimized: return SIZE_MINIMIZED;
    case ShowState::Maximized: return SIZE_MAXIMIZED;
    default: return SIZE_RESTORED;
  }
}

}  // namespace

bool HeadlessWindows::register_class(const WindowClass& window_class) {
  // A second registration under the same name is refused, so the first procedure stays in force.
  if (window_class.name.empty() || classes_.count(window_class.name)) return false;
  classes_[window_class.name] = window_class;
  return true;
}

// The pointer leads into the map: it survives the creation of other windows, but not the erasing
// of this one, so look the window up again after sending messages.
HeadlessWindows::Window* HeadlessWindows::find(WindowHandle window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const WindowProcedure* HeadlessWindows::procedure_of(WindowHandle window) {
  const Window* w = find(window);
  if (!w) return nullptr;
  auto it = classes_.find(w->class_name);
  return it == classes_.end() || !it->second.procedure ? nullptr : &it->second.procedure;
}

WindowHandle HeadlessWindows::create_window(const WindowParams& params) {
  if (!classes_.count(params.class_name)) return kNoWindow;
  // Handles count upwards and are not reused, so an old handle cannot come to mean a newer window.
  // A failed creation uses up its number too.
  const WindowHandle handle = next_handle_++;
  Window w;
  w.class_name = params.class_name;
  w.title = params.title;
  w.icon = classes_.at(params.class_name).icon_resource;
  w.style = params.style;
  w.ex_style = params.ex_style;
  w.position = {params.x, params.y};
  w.size = {params.width, params.height};
  // A window whose picture cannot be had is not made, as the system fails a window it has
  // no memory for.
  if (!make_picture(w.picture, w.size)) return kNoWindow;
  // The window goes into the table before WM_CREATE, because send_message finds the procedure
  // through it and the procedure may already ask about its window.
  windows_[handle] = std::move(w);
  if (send_message({handle, WM_CREATE, 0, 0}) == -1) {
    windows_.erase(handle);
    return kNoWindow;
  }
  if (params.style & WS_VISIBLE) show_window(handle, SW_SHOW);
  return handle;
}

bool HeadlessWindows::destroy_window(WindowHandle window) {
  Window* w = find(window);
  if (!w) return false;
  if (w->destroying) return true;  // destroyed again from inside its own WM_DESTROY
  // Set before the messages go out, so a nested call returns at once and the erasing is left to
  // this outer call.
  w->destroying = true;
  send_message({window, WM_DESTROY, 0, 0});
  send_message({window, WM_NCDESTROY, 0, 0});
  if (Window* gone = find(window)) {
    // Keeps the final picture for last_picture, which may be asked for after the last window is
    // gone.
    last_picture_ = std::move(gone->picture);
    last_size_ = gone->size;
  }
  windows_.erase(window);
  // Cleared directly and not through set_active, as there is no longer a window to tell about
  // losing the focus.
  if (active_ == window) active_ = kNoWindow;
  // Messages still queued for the window are dropped, as the system does.
  std::erase_if(queue_, [&](const Message& m) { return m.window == window; });
  return true;
}

bool HeadlessWindows::is_window(WindowHandle window) { return find(window) != nullptr; }

WindowHandle HeadlessWindows::find_window(std::string_view class_name) {
  // The map runs in handle order, so among several windows of the class the oldest is found.
  for (const auto& [handle, w] : windows_)
    if (w.class_name == class_name) return handle;
  return kNoWindow;
}

void HeadlessWindows::set_foreground_window(WindowHandle window) {
  if (find(window)) set_active(window);
}

void HeadlessWindows::set_title(WindowHandle window, std::string_view title_cp932) {
  if (Window* w = find(window)) w->title = std::string(title_cp932);
}

void HeadlessWindows::set_icon(WindowHandle window, const ProgramPicture& icon) {
  if (Window* w = find(window)) w->icon = icon.resource;
}

std::string HeadlessWindows::title(WindowHandle window) {
  const Window* w = find(window);
  return w ? w->title : std::string();
}

void HeadlessWindows::show_window(WindowHandle window, int show_command) {
  Window* w = find(window);
  if (!w) return;
  const ShowState before = w->state;
  ShowState after = before;
  switch (show_command) {
    case SW_HIDE: after = ShowState::Hidden; break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: after = ShowState::Minimized; break;
    case SW_SHOWMAXIMIZED: after = ShowState::Maximized; break;
    case SW_RESTORE:
    case SW_SHOWNORMAL: after = ShowState::Normal; break;
    // Other commands, SW_SHOW among them, make a hidden window Normal and leave a visible one as
    // it is, so a minimized window stays minimized.
    default: after = before == ShowState::Hidden ? ShowState::Normal : before; break;
  }
  if (after == before) return;
  w->state = after;
  if (after == ShowState::Hidden) return;
  if (before == ShowState::Hidden) {
    w->style |= WS_VISIBLE;
    // The paint only joins the queue, while WM_SIZE below is sent at once: the procedure learns
    // the size before a queued paint reaches it.
    invalidate(window);
  }
  // A minimized window reports 0 × 0 in WM_SIZE, but its stored size and picture stay for when it
  // is restored.
  const Size size = after == ShowState::Minimized ? Size{} : w->size;
  send_message({window, WM_SIZE, size_type(after), make_lparam(size.width, size.height)});
  if (before == ShowState::Hidden && after != ShowState::Minimized) set_active(window);
}

ShowState HeadlessWindows::show_state(WindowHandle window) {
  const Window* w = find(window);
  return w ? w->state : ShowState::Hidden;
}

Size HeadlessWindows::client_size(WindowHandle window) {
  const Window* w = find(window);
  return w ? w->size : Size{};
}

void HeadlessWindows::set_client_size(WindowHandle window, Size size) {
  Window* w = find(window);
  if (!w || size == w->size) return;
  // Without the memory for the new picture the window keeps its size and picture.
  if (!make_picture(w->picture, size)) return;
  w->size = size;
  send_message({window, WM_SIZE, size_type(w->state), make_lparam(size.width, size.height)});
}

Point HeadlessWindows::screen_to_client(WindowHandle window, Point p) {
  const Window* w = find(window);
  // The position serves as the client area's own corner, with no frame: for a window at (100, 50),
  // screen point (130, 70) becomes (30, 20). An unknown window leaves the point unchanged.
  return w ? Point{p.x - w->position.x, p.y - w->position.y} : p;
}

Point HeadlessWindows::client_to_screen(WindowHandle window, Point p) {
  const Window* w = find(window);
  return w ? Point{p.x + w->position.x, p.y + w->position.y} : p;
}

void HeadlessWindows::set_active(WindowHandle window) {
  if (active_ == window) return;
  const WindowHandle previous = active_;
  // Changed before any message, so a procedure that asks for the active window sees the new one,
  // and activating the same window again from inside a message does nothing.
  active_ = window;
  if (previous != kNoWindow && find(previous)) {
    // The old window hears of its loss before the new one hears of its gain; each gets WM_ACTIVATE
    // first, then its focus message.
    send_message({previous, WM_ACTIVATE, WA_INACTIVE, 0});
    send_message({previous, WM_KILLFOCUS, 0, 0});
  }
  if (window != kNoWindow) {
    send_message({window, WM_ACTIVATE, WA_ACTIVE, 0});
    send_message({window, WM_SETFOCUS, 0, 0});
  }
}

void HeadlessWindows::set_focus(WindowHandle window) {
  if (find(window)) set_active(window);
}

void HeadlessWindows::deactivate() { set_active(kNoWindow); }

void HeadlessWindows::update_window(WindowHandle window) {
  Window* w = find(window);
  if (!w || !w->invalid) return;
  // The paint sent below takes the place of the queued one, which would otherwise paint the window
  // a second time.
  std::erase_if(queue_, [&](const Message& m) { return m.window == window && m.message == WM_PAINT; });
  w->paint_queued = false;
  send_message({window, WM_PAINT, 0, 0});
}

void HeadlessWindows::invalidate(WindowHandle window) {
  Window* w = find(window);
  if (!w) return;
  w->invalid = true;
  // At most one paint waits for each window: three calls before the next peek add a single
  // WM_PAINT.
  if (!w->paint_queued) {
    w->paint_queued = true;
    queue_.push_back({window, WM_PAINT, 0, 0});
  }
}

bool HeadlessWindows::peek_message(Message& message) {
  // The hook comes before the empty check, so a message it posts can be returned by this same
  // call.
  if (before_peek_) before_peek_();
  if (queue_.empty()) return false;
  message = queue_.front();
  queue_.pop_front();
  // Cleared when the paint is taken, not when it is handled, so invalidating the window during its
  // painting queues another one.
  if (message.message == WM_PAINT)
    if (Window* w = find(message.window)) w->paint_queued = false;
  return true;
}

void HeadlessWindows::translate_message(const Message& message) {
  // Printable characters are posted by the input source itself as text; the control
  // characters come from their keys, as the system's key translation makes them.
  const Message character = character_message_for(message, input_.key_state(VK_CONTROL) < 0);
  // Put at the front, so the character is the next message taken, ahead of keys that were already
  // waiting.
  if (character.message != WM_NULL) queue_.push_front(character);
}

std::intptr_t HeadlessWindows::dispatch_message(const Message& message) { return send_message(message); }

std::intptr_t HeadlessWindows::send_message(const Message& message) {
  const WindowProcedure* procedure = procedure_of(message.window);
  // A window that is gone, or whose class has no procedure, answers 0.
  if (!procedure) return 0;
  // The class table is not changed by a procedure, so the pointer stays valid; copy the
  // function anyway in case the procedure registers classes.
  const WindowProcedure call = *procedure;
  return call(message);
}

void HeadlessWindows::post_message(const Message& message) { queue_.push_back(message); }

std::intptr_t HeadlessWindows::default_window_procedure(const Message& message) {
  switch (message.message) {
    case WM_CLOSE: destroy_window(message.window); return 0;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_PAINT:
      // Marks the window as painted; while it stays invalid, update_window sends WM_PAINT again on
      // each call.
      if (Window* w = find(message.window)) w->invalid = false;
      return 0;
    default: return 0;
  }
}

const std::vector<std::uint32_t>& HeadlessWindows::last_picture(Size& size) const {
  // Returns in its first round, with the oldest window. The reference is to that window's own
  // picture, so copy it if it must outlast the window.
  for (const auto& [handle, w] : windows_) {
    size = w.size;
    return w.picture;
  }
  size = last_size_;
  return last_picture_;
}

}  // namespace kobu::platform

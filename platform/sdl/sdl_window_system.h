#pragma once
#include <algorithm>
#include <SDL.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/input_recorder.h"
#include "platform/sdl/key_state_table.h"
#include "platform/window/picture_fit.h"
#include "platform/window/presentation_record.h"
#include "platform/window/window_scaling.h"
#include "platform/window_system.h"

namespace kobu::platform::sdl {

// What the game's client area looks like on a window: the client size the game sees, and
// where its picture goes in the window (for the mouse) and in a drawable of the given size
// (for the picture; larger than the window on a HiDPI display).
struct WindowView {
  Size client;
  PictureFit in_window;
  PictureFit in_drawable;
  bool smooth = false;
};

// Windows are SDL windows; the message queue is ours. SDL's events are gathered into the
// queue as the Windows-numbered messages they stand for each time the game peeks at it.
// Main thread only, like SDL's video functions.
class SdlWindowSystem final : public WindowSystem {
 public:
  // `keys` is kept up to date from the key and button events.
  explicit SdlWindowSystem(KeyStateTable& keys);
  // Closes the remaining SDL windows without messages: at shutdown the objects the
  // procedures talk to may already be gone.
  ~SdlWindowSystem() override;
  SdlWindowSystem(const SdlWindowSystem&) = delete;
  SdlWindowSystem& operator=(const SdlWindowSystem&) = delete;

  bool register_class(const WindowClass& window_class) override;
  WindowHandle create_window(const WindowParams& params) override;
  bool destroy_window(WindowHandle window) override;
  bool is_window(WindowHandle window) override;
  WindowHandle find_window(std::string_view class_name) override;
  void set_foreground_window(WindowHandle window) override;

  void set_title(WindowHandle window, std::string_view title_cp932) override;
  void set_kept_keys(std::vector<int> virtual_keys) override { kept_keys_ = std::move(virtual_keys); }
  void set_input_kept(bool kept) override { input_kept_ = kept; }
  bool kept_key(int virtual_key) const {
    return std::find(kept_keys_.begin(), kept_keys_.end(), virtual_key) != kept_keys_.end();
  }
  void set_clipboard_text(std::string_view text_cp932) override;
  std::string title(WindowHandle window) override;
  void set_icon(WindowHandle window, const ProgramPicture& icon) override;
  void show_window(WindowHandle window, int show_command) override;
  ShowState show_state(WindowHandle window) override;
  Size client_size(WindowHandle window) override;
  void set_client_size(WindowHandle window, Size size) override;
  Point screen_to_client(WindowHandle window, Point screen_point) override;
  Point client_to_screen(WindowHandle window, Point client_point) override;
  WindowHandle active_window() override;
  void set_focus(WindowHandle window) override;
  void update_window(WindowHandle window) override;
  void invalidate(WindowHandle window) override;

  bool peek_message(Message& message) override;
  void translate_message(const Message& message) override;
  std::intptr_t dispatch_message(const Message& message) override;
  std::intptr_t send_message(const Message& message) override;
  void post_message(const Message& message) override;
  std::intptr_t default_window_procedure(const Message& message) override;

  // The SDL window behind a handle; nullptr when there is none.
  SDL_Window* sdl_window(WindowHandle window);
  // Sends WM_PAINT at once to the window behind an SDL window id; false when it is none of
  // ours. For the event loop of a modal dialog, which keeps the queue from being pumped.
  bool paint_now(std::uint32_t sdl_window_id);
  // Whether the input method is composing text for the window (SDL's text-editing
  // events), text the game has not been handed yet.
  bool composing(WindowHandle window);
  // The input method dropped what it was composing for the window.
  void end_composition(WindowHandle window);
  // How framed windows are enlarged (--scale, --smooth, the settings store).
  void set_scaling(const WindowScaling& scaling) { scaling_ = scaling; }
  // Moves a window so that its client area, `client` as the game sees it, is shown enlarged
  // around the same centre (sdl_window_view.cpp). A full-screen window keeps its place.
  void place_client(WindowHandle window, const PixelRect& client);
  // The view of an SDL window whose drawable is `drawable` pixels; the identity (client =
  // drawable) for a window that is not ours.
  WindowView view(SDL_Window* window, Size drawable);
  // Runs before each look at the queue, after SDL's events are gathered (messages other
  // parts of the platform have waiting).
  void set_before_peek(std::function<void()> hook) { before_peek_ = std::move(hook); }
  // Every message handed out from the queue goes past the recorder too (--record).
  void set_recorder(InputRecorder* recorder) { recorder_ = recorder; }
  Presentations presentations() const override { return presented_.so_far(); }
  // The presenters say when a picture reached a window.
  void note_presentation() { presented_.note(); }

 private:
  struct Window {
    SDL_Window* sdl = nullptr;
    std::shared_ptr<const WindowClass> window_class;
    std::string title;  // CP932
    // The state last asked for or last reported by SDL; the dummy and offscreen drivers
    // never report minimizing or maximizing, so our own request has to stand for it.
    ShowState state = ShowState::Hidden;
    bool paint_pending = false;
    bool destroying = false;
    bool composing = false;
    // The size type and size the procedure was last told with WM_SIZE, so that SDL's late
    // report of a change we announced ourselves is not told twice.
    std::optional<std::pair<std::uintptr_t, std::intptr_t>> told_size;
    // Framed windows are enlarged: the client size the game sees, smaller than the window.
    bool scaled = false;
    Size client;
  };

  Window* find(WindowHandle window);
  WindowHandle handle_of(std::uint32_t sdl_window_id) const;
  // The window keyboard input goes to: the event's own window, else the active one.
  WindowHandle input_window(std::uint32_t sdl_window_id);
  std::pair<std::uintptr_t, std::intptr_t> size_report(WindowHandle window, std::uintptr_t type);
  void queue_size(WindowHandle window, std::uintptr_t type);
  bool queued(WindowHandle window, std::uint32_t message) const;
  void sync_lock_toggles();

  // Window scaling (sdl_window_view.cpp).
  Size game_client_size(const Window& window) const;
  int factor_for(const Window& window, Size client);
  PictureFit fit(const Window& window, Size area) const;
  Point window_to_client(const Window& window, Point window_point) const;
  Point client_to_window(const Window& window, Point client_point) const;
  void resize_scaled(Window& window, Size client);

  // SDL event translation (sdl_event_translation.cpp).
  void gather_events();
  void translate_event(const SDL_Event& event);
  void translate_window_event(const SDL_WindowEvent& event);
  void translate_key_event(const SDL_KeyboardEvent& event);
  void translate_mouse_button(const SDL_MouseButtonEvent& event);
  void translate_mouse_wheel(const SDL_MouseWheelEvent& event);
  void translate_text_editing(const SDL_TextEditingEvent& event);
  void translate_quit();

  KeyStateTable& keys_;
  std::map<std::string, std::shared_ptr<const WindowClass>> classes_;
  std::map<WindowHandle, Window> windows_;  // ordered: the first window is the main one
  std::deque<Message> queue_;
  std::function<void()> before_peek_;
  InputRecorder* recorder_ = nullptr;
  PresentationRecord presented_;
  WindowHandle next_handle_ = 1;
  WindowScaling scaling_;
  // The game screen size for which the factor asked for was last said to be too large.
  std::optional<std::pair<int, int>> told_reduced_;
  WindowHandle focus_ = kNoWindow;  // the last window given focus with set_focus
  bool sdl_reports_focus_ = false;  // SDL has told of a window gaining focus
  std::vector<int> kept_keys_;
  bool input_kept_ = false;
};

}  // namespace kobu::platform::sdl

#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/window/presentation_record.h"
#include "platform/window_system.h"

namespace kobu::platform {

// Windows that exist only in memory. Each keeps its title, show state, client size and a
// picture of its client area (32-bit pixels, top-down) that presenters draw into.
class HeadlessWindows final : public WindowSystem {
 public:
  explicit HeadlessWindows(Input& input) : input_(input) {}

  struct Window {
    std::string class_name;
    std::string title;
    int icon = 0;  // the resource number of the icon shown
    std::uint32_t style = 0, ex_style = 0;
    ShowState state = ShowState::Hidden;
    Point position;
    Size size;
    bool invalid = false;
    bool paint_queued = false;
    bool destroying = false;
    std::vector<std::uint32_t> picture;
  };

  bool register_class(const WindowClass& window_class) override;
  WindowHandle create_window(const WindowParams& params) override;
  bool destroy_window(WindowHandle window) override;
  bool is_window(WindowHandle window) override;
  WindowHandle find_window(std::string_view class_name) override;
  void set_foreground_window(WindowHandle window) override;
  void set_title(WindowHandle window, std::string_view title_cp932) override;
  std::string title(WindowHandle window) override;
  // Kept in memory: the clipboard of a machine of its own.
  void set_kept_keys(std::vector<int> virtual_keys) override { kept_keys_ = std::move(virtual_keys); }
  bool kept_key(int virtual_key) const {
    return std::find(kept_keys_.begin(), kept_keys_.end(), virtual_key) != kept_keys_.end();
  }
  void set_input_kept(bool kept) override { input_kept_ = kept; }
  bool input_kept() const { return input_kept_; }
  void set_clipboard_text(std::string_view text_cp932) override { clipboard_ = text_cp932; }
  const std::string& clipboard_text() const { return clipboard_; }
  void set_icon(WindowHandle window, const ProgramPicture& icon) override;
  void show_window(WindowHandle window, int show_command) override;
  ShowState show_state(WindowHandle window) override;
  Size client_size(WindowHandle window) override;
  void set_client_size(WindowHandle window, Size size) override;
  Point screen_to_client(WindowHandle window, Point screen_point) override;
  Point client_to_screen(WindowHandle window, Point client_point) override;
  WindowHandle active_window() override { return active_; }
  void set_focus(WindowHandle window) override;
  void update_window(WindowHandle window) override;
  void invalidate(WindowHandle window) override;
  bool peek_message(Message& message) override;
  void translate_message(const Message& message) override;
  std::intptr_t dispatch_message(const Message& message) override;
  std::intptr_t send_message(const Message& message) override;
  void post_message(const Message& message) override;
  std::intptr_t default_window_procedure(const Message& message) override;

  // The window's record, or nullptr.
  Window* find(WindowHandle window);
  // The picture of the first window that exists, or of the last one destroyed.
  const std::vector<std::uint32_t>& last_picture(Size& size) const;
  // Makes another application active (nullptr focus), as when the user switches away.
  void deactivate();
  // The first window that exists, or kNoWindow.
  WindowHandle first_window() const { return windows_.empty() ? kNoWindow : windows_.begin()->first; }
  // Runs before every look at the queue, so timed input can arrive.
  void set_before_peek(std::function<void()> hook) { before_peek_ = std::move(hook); }
  Presentations presentations() const override { return presented_.so_far(); }
  // The presenters say when a picture reached a window.
  void note_presentation() { presented_.note(); }

 private:
  void set_active(WindowHandle window);
  const WindowProcedure* procedure_of(WindowHandle window);

  Input& input_;
  std::function<void()> before_peek_;
  std::map<std::string, WindowClass> classes_;
  std::map<WindowHandle, Window> windows_;
  std::deque<Message> queue_;
  WindowHandle next_handle_ = 1;
  WindowHandle active_ = kNoWindow;
  std::vector<std::uint32_t> last_picture_;
  Size last_size_;
  std::string clipboard_;
  std::vector<int> kept_keys_;
  bool input_kept_ = false;
  PresentationRecord presented_;
};

}  // namespace kobu::platform

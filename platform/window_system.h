#pragma once
// The main window and its message queue. Messages carry the numbers of platform/messages.h;
// the pump hands them to the window procedure registered with the window's class.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

namespace kobu::platform {

using WindowProcedure = std::function<std::intptr_t(const Message&)>;

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// A picture that ships with the program (an icon, a cursor): 32-bit 0xAARRGGBB pixels, rows
// top-down. The resource number names it, so a platform may keep what it made of it.
struct ProgramPicture {
  int resource = 0;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

struct WindowClass {
  std::string name;  // CP932
  WindowProcedure procedure;
  int icon_resource = 0;
};

struct WindowParams {
  std::string class_name;  // CP932
  std::string title;       // CP932
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  int x = 0, y = 0;
  int width = 640, height = 480;  // client area
  // A Direct3D-like device will draw into the window. The desktop makes such a window for
  // OpenGL, which loads the OpenGL driver (tens of milliseconds with a software one); the
  // other presenters need none.
  bool for_gpu_device = false;
};

enum class ShowState { Hidden, Normal, Minimized, Maximized };

struct Presentations {
  std::uint64_t count = 0;
  std::int64_t last_ns = 0;  // nanoseconds of the steady clock (CLOCK_MONOTONIC); 0 before the first
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Returns false when a class of that name exists already or the name is empty.
  virtual bool register_class(const WindowClass& window_class) = 0;
  // Creates a hidden-until-shown window; WM_CREATE reaches the procedure before this
  // returns. Returns kNoWindow on failure (unknown class, no display).
  virtual WindowHandle create_window(const WindowParams& params) = 0;
  // Sends WM_DESTROY (synchronously, like every message the system itself sends), then
  // forgets the window. False when the handle names no window.
  virtual bool destroy_window(WindowHandle window) = 0;
  virtual bool is_window(WindowHandle window) = 0;
  virtual WindowHandle find_window(std::string_view class_name) = 0;
  virtual void set_foreground_window(WindowHandle window) = 0;

  virtual void set_title(WindowHandle window, std::string_view title_cp932) = 0;
  virtual std::string title(WindowHandle window) = 0;  // CP932
  // Keys the program keeps for itself (fast-forward, the backlog): they come as
  // WM_APP_KEPT_KEY, never as key messages, and their key state is never set, so the game
  // does not see them.
  virtual void set_kept_keys(std::vector<int> virtual_keys) = 0;
  // While set, all of the keyboard, the mouse's buttons and its wheel are the program's (an
  // overlay over the game has them): every key comes as WM_APP_KEPT_KEY (repeats too), the
  // wheel as WM_APP_KEPT_WHEEL, a left press as WM_APP_KEPT_CLICK, other presses of buttons and typed text are dropped,
  // and key states do not change, but that keys and buttons held before still come up for the game.
  virtual void set_input_kept(bool kept) = 0;
  // Puts text on the desktop's clipboard, where other programs paste it from.
  virtual void set_clipboard_text(std::string_view text_cp932) = 0;
  // The window's icon, in both of its sizes (caption and task bar).
  virtual void set_icon(WindowHandle /*window*/, const ProgramPicture& /*icon*/) {}
  virtual void show_window(WindowHandle window, int show_command) = 0;
  virtual ShowState show_state(WindowHandle window) = 0;
  virtual Size client_size(WindowHandle window) = 0;
  virtual void set_client_size(WindowHandle window, Size size) = 0;
  virtual Point screen_to_client(WindowHandle window, Point screen_point) = 0;
  // The desktop point where a client point shows (the top left of its pixel).
  virtual Point client_to_screen(WindowHandle window, Point client_point) = 0;
  virtual WindowHandle active_window() = 0;
  virtual void set_focus(WindowHandle window) = 0;
  // Sends WM_PAINT at once when part of the window needs repainting.
  virtual void update_window(WindowHandle window) = 0;
  virtual void invalidate(WindowHandle window) = 0;

  // Takes the next waiting message off the queue (the system's own events are gathered
  // first); false when the queue is empty.
  virtual bool peek_message(Message& message) = 0;
  // Adds the character messages that belong to a key message.
  virtual void translate_message(const Message& message) = 0;
  // Calls the procedure of the message's window; 0 for a window that is gone.
  virtual std::intptr_t dispatch_message(const Message& message) = 0;
  virtual std::intptr_t send_message(const Message& message) = 0;
  virtual void post_message(const Message& message) = 0;
  // What the system does with a message the procedure does not handle itself
  // (WM_CLOSE destroys the window, WM_NCHITTEST answers the hit code, ...).
  virtual std::intptr_t default_window_procedure(const Message& message) = 0;
  // How many pictures reached the windows so far (transfers, back surfaces' blits and
  // devices' presents completed; painting black does not count), and when the latest did.
  virtual Presentations presentations() const { return {}; }
};

}  // namespace kobu::platform

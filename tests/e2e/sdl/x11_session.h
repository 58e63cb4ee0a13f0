#pragma once
// What a test sees of an X server: windows by name, their titles, icons, places and
// pictures, the keyboard focus, and the close request a window manager sends when the user
// presses a window's close button.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _XDisplay Display;

namespace kobu::testing {

using XWindow = unsigned long;

struct WindowIcon {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top-down
};

// What the screen shows, 0xFFRRGGBB, rows top-down.
struct ScreenPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const ScreenPicture&) const = default;
};

class X11Session {
 public:
  // Connects to $DISPLAY; connected() tells whether that worked.
  X11Session();
  ~X11Session();
  X11Session(const X11Session&) = delete;
  X11Session& operator=(const X11Session&) = delete;

  bool connected() const { return display_ != nullptr; }
  // A window on the screen other than `except` whose title is exactly `title` (UTF-8), if
  // one is there.
  std::optional<XWindow> find_window(const std::string& title, XWindow except = 0);
  // The same for a title that starts with `prefix`.
  std::optional<XWindow> find_window_titled_from(const std::string& prefix);
  bool exists(XWindow window);
  // The window's width and height; 0, 0 when it is gone.
  std::pair<int, int> size(XWindow window);
  // The title (UTF-8); empty when the window is gone.
  std::string title(XWindow window);
  // Where the window's top left corner is on the screen; nullopt when it is gone.
  std::optional<std::pair<int, int>> position(XWindow window);
  // What the screen shows over the window's area, whatever lies on top; empty when the
  // window is gone or the screen is not 24-bit colour.
  ScreenPicture grab(XWindow window);
  // The window that has the keyboard focus (0 for none).
  XWindow input_focus();
  // Gives the keyboard to the window, or to no window at all for 0, as a window manager
  // does when the user turns to another program.
  void set_input_focus(XWindow window);
  // The first icon of the window's icon list.
  WindowIcon icon(XWindow window);
  // A plain window of one colour (0xRRGGBB) over that part of the screen, for as long as the
  // session lasts: what lies under the windows that come later.
  XWindow cover(int x, int y, int width, int height, std::uint32_t colour);
  // WM_DELETE_WINDOW, as a window manager sends it for the close button.
  void request_close(XWindow window);

 private:
  std::optional<XWindow> find_below(XWindow parent, const std::string& title, XWindow except, bool prefix);
  bool viewable(XWindow window);

  Display* display_ = nullptr;
};

}  // namespace kobu::testing

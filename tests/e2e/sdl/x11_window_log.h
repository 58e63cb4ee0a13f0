#pragma once
// What happens to the top-level windows of an X server from the moment a log is made: each
// window made, mapped, unmapped, moved or resized, and destroyed, in order, as a window
// manager sees it. A connection of its own, so that the events stay apart from a session's.
#include <vector>

#include "tests/e2e/sdl/x11_session.h"

namespace kobu::testing {

struct WindowEvent {
  enum Kind { Created, Mapped, Unmapped, Configured, Destroyed } kind;
  XWindow window = 0;
  int x = 0, y = 0, width = 0, height = 0;  // for Created and Configured
};

class X11WindowLog {
 public:
  X11WindowLog();
  ~X11WindowLog();
  X11WindowLog(const X11WindowLog&) = delete;
  X11WindowLog& operator=(const X11WindowLog&) = delete;

  // Every event so far.
  const std::vector<WindowEvent>& events();
  // The windows that were mapped, in the order they first were.
  std::vector<XWindow> mapped_windows();

 private:
  Display* display_ = nullptr;
  std::vector<WindowEvent> events_;
};

}  // namespace kobu::testing

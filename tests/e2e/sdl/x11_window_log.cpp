/*
 * Keeps a running record of what happens to the children of an X server's root window, over a
 * connection of its own. The constructor subscribes to the root window, events() moves whatever
 * has arrived since the last call to the end of one growing list, and mapped_windows() works its
 * answer out from that list. Without a display nothing is ever recorded and both queries come back
 * empty.
 */
#include "tests/e2e/sdl/x11_window_log.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace kobu::testing {

X11WindowLog::X11WindowLog() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // Waits until the server has handled the selection, so that a window made right after the
  // constructor is not missed.
  XSync(display_, False);
}

X11WindowLog::~X11WindowLog() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

const std::vector<WindowEvent>& X11WindowLog::events() {
  if (display_ == nullptr) return events_;
  // The round trip brings in the events the server sent before its answer; XPending then counts
  // them.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    switch (e.type) {
      case CreateNotify:
        events_.push_back({WindowEvent::Created, e.xcreatewindow.window, e.xcreatewindow.x, e.xcreatewindow.y,
                           e.xcreatewindow.width, e.xcreatewindow.height});
        break;
      case MapNotify: events_.push_back({WindowEvent::Mapped, e.xmap.window}); break;
      case UnmapNotify: events_.push_back({WindowEvent::Unmapped, e.xunmap.window}); break;
      case ConfigureNotify:
        events_.push_back({WindowEvent::Configured, e.xconfigure.window, e.xconfigure.x, e.xconfigure.y,
                           e.xconfigure.width, e.xconfigure.height});
        break;
      case DestroyNotify: events_.push_back({WindowEvent::Destroyed, e.xdestroywindow.window}); break;
      default: break;
    }
  }
  return events_;
}

std::vector<XWindow> X11WindowLog::mapped_windows() {
  std::vector<XWindow> mapped;
  for (const WindowEvent& e : events()) {
    // A window mapped, unmapped and mapped again is listed once, at its first place.
    if (e.kind == WindowEvent::Mapped && std::find(mapped.begin(), mapped.end(), e.window) == mapped.end())
      mapped.push_back(e.window);
  }
  return mapped;
}

}  // namespace kobu::testing

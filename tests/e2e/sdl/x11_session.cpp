/*
 * Asks an X server about other programs' windows over one connection, and acts on them as a window
 * manager or user would. A search walks the window tree from the root and hands back a window id,
 * which the other calls take. Such an id can go stale at any moment, so a failed request is
 * swallowed by the error handler and shows up as an empty or zero result. Apart from the
 * connection the object keeps no state: sizes, titles and pictures are asked for afresh. The
 * connection must have opened before the other calls are made, since they use it unchecked.
 */
#include "tests/e2e/sdl/x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kobu::testing {
namespace {

// Windows of the program come and go while the test looks at them; a request about one
// that has just gone is not an error of the test.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// One property of a window as bytes (format 8) or as longs (format 32).
struct Property {
  std::vector<unsigned char> bytes;
  std::vector<unsigned long> longs;
};

// Leaves both lists empty when the window is gone, the property is not set or its type is not the
// one asked for. The length limit counts 32-bit units, so up to 4 MiB is read and a longer value
// is cut there.
Property read_property(Display* display, XWindow window, Atom name, Atom type) {
  Property out;
  Atom actual_type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, name, 0, 1 << 20, False, type, &actual_type, &format, &count, &remaining,
                         &data) != Success ||
      data == nullptr)
    return out;
  if (format == 8) out.bytes.assign(data, data + count);
  // Xlib hands format-32 items as longs, whatever their size on the wire.
  if (format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    out.longs.assign(items, items + count);
  }
  XFree(data);
  return out;
}

}  // namespace

X11Session::X11Session() : display_(XOpenDisplay(nullptr)) {
  // Xlib's default handler ends the process on a protocol error. The replacement holds for the
  // whole process, not for this connection alone.
  if (display_ != nullptr) XSetErrorHandler(ignore_errors);
}

X11Session::~X11Session() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<XWindow> X11Session::find_window(const std::string& title, XWindow except) {
  XSync(display_, False);
  return find_below(DefaultRootWindow(display_), title, except, false);
}

std::optional<XWindow> X11Session::find_window_titled_from(const std::string& prefix) {
  XSync(display_, False);
  return find_below(DefaultRootWindow(display_), prefix, 0, true);
}

// Searches depth first and stops at the first match. Window managers put program windows inside
// frames of their own, so looking at the root's direct children would not be enough.
std::optional<XWindow> X11Session::find_below(XWindow parent, const std::string& title, XWindow except,
                                              bool prefix) {
  Window root = 0, up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, parent, &root, &up, &children, &count) == 0) return std::nullopt;
  std::optional<XWindow> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    // An excluded or hidden window counts as nameless, yet its children are still searched.
    const std::string name = children[i] != except && viewable(children[i]) ? this->title(children[i]) : std::string();
    // For "paint 1", the title "paint 1 - saved" matches as a prefix but not exactly; "paint 10"
    // also passes as a prefix.
    if (!name.empty() && (prefix ? name.rfind(title, 0) == 0 : name == title)) found = children[i];
    else found = find_below(children[i], title, except, prefix);
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool X11Session::exists(XWindow window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0;
}

bool X11Session::viewable(XWindow window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::pair<int, int> X11Session::size(XWindow window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return {0, 0};
  return {attributes.width, attributes.height};
}

std::string X11Session::title(XWindow window) {
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Property name = read_property(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), utf8);
  if (name.bytes.empty()) name = read_property(display_, window, XA_WM_NAME, XA_STRING);
  return std::string(name.bytes.begin(), name.bytes.end());
}

std::optional<std::pair<int, int>> X11Session::position(XWindow window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a place relative to the parent, which may be a frame, so the corner is
  // translated to the root's coordinates.
  if (!XTranslateCoordinates(display_, window, attributes.root, 0, 0, &x, &y, &child)) return std::nullopt;
  return std::pair{x, y};
}

ScreenPicture X11Session::grab(XWindow window) {
  ScreenPicture picture;
  const auto [width, height] = size(window);
  const std::optional<std::pair<int, int>> at = position(window);
  if (!at || width <= 0 || height <= 0) return picture;
  // The root window's image is the screen as shown, so the picture holds what reached it.
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), at->first, at->second,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // The server refuses an area that reaches beyond the screen, which gives the same empty picture
  // as a vanished window.
  if (image == nullptr) return picture;
  // With these masks a pixel value already reads as 0xRRGGBB, so only the top byte has to be set.
  if (image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF) {
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        picture.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return picture;
}

XWindow X11Session::input_focus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  // Besides 0 this can be 1, X's PointerRoot, when the focus follows the pointer.
  return focus;
}

void X11Session::set_input_focus(XWindow window) {
  XSetInputFocus(display_, window != 0 ? window : None, RevertToNone, CurrentTime);
  XSync(display_, False);
}

WindowIcon X11Session::icon(XWindow window) {
  const Property list = read_property(display_, window, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL);
  WindowIcon icon;
  if (list.longs.size() < 2) return icon;
  const unsigned long width = list.longs[0], height = list.longs[1];
  // The bounds come before the product, so it cannot overflow. A 48 x 48 icon needs 2 + 2304 =
  // 2306 items.
  if (width == 0 || height == 0 || width > 1024 || height > 1024 || list.longs.size() < 2 + width * height) return icon;
  icon.width = static_cast<int>(width);
  icon.height = static_cast<int>(height);
  for (unsigned long i = 0; i < width * height; ++i) icon.pixels.push_back(static_cast<std::uint32_t>(list.longs[2 + i]));
  return icon;
}

XWindow X11Session::cover(int x, int y, int width, int height, std::uint32_t colour) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = colour;
  const Window window =
      XCreateWindow(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapWindow(display_, window);
  // Waits until the server has mapped the window, so that windows mapped afterwards come later in
  // its order.
  XSync(display_, False);
  return window;
}

void X11Session::request_close(XWindow window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  // No reply is awaited, so without the flush the request could stay in Xlib's buffer.
  XFlush(display_);
}

}  // namespace kobu::testing

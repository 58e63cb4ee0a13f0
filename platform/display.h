#pragma once
// What the display back ends stand on besides the GPU device: the display modes of the
// desktop and their changes, placing and styling the main window, a GDI-like transfer of a
// picture region into the window's client area, and a DirectDraw-like pair of surfaces (the
// primary surface that is the display, an off-screen back surface in its pixel format).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/messages.h"
#include "platform/window_system.h"

namespace kobu::platform {

// The style bit of a window shown maximised (part of the full-screen style 0x91000000).
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000u;

struct DisplayMode {
  int width = 0, height = 0;
  int bits = 0;  // bits per pixel
  bool operator==(const DisplayMode&) const = default;
};

// What a display-settings change reports, in the order of the system's result codes.
enum class DisplayChange { Successful, RestartRequired, BadFlags, Failed, BadMode, Other };

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The parts of a captioned window's frame (system metrics): the outer rectangle is the
// client area plus edge and border on every side and the caption on top.
struct FrameMetrics {
  int edge_width = 0, edge_height = 0;
  int border_width = 0, border_height = 0;
  int caption_height = 0;
};

struct WindowStyles {
  std::uint32_t style = 0, ex_style = 0;
  bool operator==(const WindowStyles&) const = default;
};

// 32-bit 0xAARRGGBB pixels addressed from the top row down: `row_step` pixels lead from a
// row to the one below it (negative for a picture stored bottom-up).
struct PictureView {
  const std::uint32_t* top_row = nullptr;
  std::ptrdiff_t row_step = 0;
  int width = 0, height = 0;
};

// Results of the surface calls, numbered as the messages print them.
using DrawResult = std::uint32_t;
inline constexpr DrawResult kDrawOk = 0;
inline constexpr DrawResult kDrawNotImplemented = 0x80004001u;
inline constexpr DrawResult kDrawFailed = 0x80004005u;
inline constexpr DrawResult kDrawSurfaceLost = 0x887601C2u;

enum class CooperativeLevel { Normal, ExclusiveFullscreen };

struct SurfaceFormat {
  int bits = 32;
  std::uint32_t red_mask = 0x00FF0000u, green_mask = 0x0000FF00u, blue_mask = 0x000000FFu;
  bool operator==(const SurfaceFormat&) const = default;
};

// What locking a surface gives: its first row, the bytes from one row to the next,
// its size and pixel format.
struct SurfaceLock {
  std::uint8_t* pixels = nullptr;
  std::int32_t pitch = 0;
  int width = 0, height = 0;
  SurfaceFormat format;
};

class DrawSurface {
 public:
  virtual ~DrawSurface() = default;
  // What the blit status says: the surface's memory was taken away (another program went
  // full screen, the mode changed) and must be restored before it shows anything.
  virtual bool lost() = 0;
  virtual DrawResult restore() = 0;
};

class BackSurface : public DrawSurface {
 public:
  // The whole surface for writing, until unlock.
  virtual DrawResult lock(SurfaceLock& lock) = 0;
  virtual void unlock() = 0;
  virtual DrawResult fill_black() = 0;
};

class PrimarySurface : public DrawSurface {
 public:
  // Black over the client area of `window` (through a clipper for it).
  virtual DrawResult fill_window_black(WindowHandle window) = 0;
  // Copies `source` of `back` to `destination` (desktop coordinates; a larger destination
  // magnifies), clipped to the client area of `window`, and waits for the blitter.
  virtual DrawResult blit(BackSurface& back, const PixelRect& source, const PixelRect& destination,
                          WindowHandle window) = 0;
};

// The DirectDraw-like object: cooperative level, display modes and surfaces.
class DirectDraw {
 public:
  virtual ~DirectDraw() = default;
  // Exclusive full screen lets the program change the display mode for `window`.
  virtual DrawResult set_cooperative_level(WindowHandle window, CooperativeLevel level) = 0;
  virtual DrawResult display_modes(std::vector<DisplayMode>& modes) = 0;
  virtual DrawResult set_display_mode(const DisplayMode& mode) = 0;
  virtual DrawResult restore_display_mode() = 0;
  virtual DrawResult create_primary_surface(std::unique_ptr<PrimarySurface>& surface) = 0;
  // An off-screen surface of width × height in the display's pixel format.
  virtual DrawResult create_back_surface(int width, int height, std::unique_ptr<BackSurface>& surface) = 0;
  // Brings the surface the system draws its own windows on to the front (for the input
  // method's windows).
  virtual void flip_to_gdi_surface() = 0;
};

class Display {
 public:
  virtual ~Display() = default;

  // The desktop's display modes in enumeration order, and the current one.
  virtual std::vector<DisplayMode> display_modes() = 0;
  virtual DisplayMode current_mode() = 0;
  // Changes the display to `mode` for `window`, which is about to cover it.
  virtual DisplayChange change_display_mode(WindowHandle window, const DisplayMode& mode) = 0;
  // Back to the desktop's own mode (the registry's, in the system's words).
  virtual void restore_display_mode() = 0;

  virtual FrameMetrics frame_metrics(WindowHandle window) = 0;
  // The area a maximised window may take.
  virtual Size maximized_area() = 0;
  // Moves the window to the outer rectangle (desktop coordinates) and repaints it.
  virtual void move_window(WindowHandle window, const PixelRect& outer) = 0;
  virtual WindowStyles window_styles(WindowHandle window) = 0;
  virtual void set_window_styles(WindowHandle window, const WindowStyles& styles) = 0;
  virtual void set_topmost(WindowHandle window, bool topmost) = 0;
  // The client area's top-left corner in desktop coordinates.
  virtual Point client_origin(WindowHandle window) = 0;

  // GDI: black over a rectangle of the client area, and `source` of the picture to
  // `destination` of the client area (a larger destination magnifies).
  virtual void fill_black(WindowHandle window, const PixelRect& area) = 0;
  virtual void transfer(WindowHandle window, const PictureView& picture, const PixelRect& source,
                        const PixelRect& destination) = 0;

  // The DirectDraw-like object; null with the reason in `result` when there is none.
  virtual std::unique_ptr<DirectDraw> create_direct_draw(DrawResult& result) = 0;

  // Remembers what the window shows, for a screenshot after it has gone: what the GDI- and
  // DirectDraw-like calls put there, or `picture` (top-down 0xAARRGGBB rows), which the GPU
  // drew. Platforms that keep the window's picture anyway need do nothing.
  virtual void keep_window_picture(WindowHandle /*window*/) {}
  virtual void keep_window_picture(WindowHandle /*window*/, const std::vector<std::uint32_t>& /*picture*/,
                                   Size /*size*/) {}
};

}  // namespace kobu::platform

#pragma once
// Where the main window goes and where the screen sits in it: the arithmetic of the window
// rectangle, of the screen's place inside a full-screen mode, and of the display mode a
// full-screen change picks.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/gpu_device.h"

namespace kobu::screen {

// The window for a screen of width × height: the client area plus the frame (edge and
// border on each side, the caption on top), centred in the maximised-window area, never at
// a negative position.
platform::PixelRect windowed_rect(std::int32_t screen_width, std::int32_t screen_height,
                                  const platform::FrameMetrics& metrics, platform::Size maximized_area);

// The client area inside windowed_rect's rectangle.
platform::PixelRect client_rect_of(const platform::PixelRect& outer, const platform::FrameMetrics& metrics);

struct FullscreenPlacement {
  std::int32_t centre_x = 0, centre_y = 0;
  std::int32_t scale = 1;
  bool operator==(const FullscreenPlacement&) const = default;
};

// The screen in a full-screen mode of mode_width × mode_height: enlarged by the largest
// whole factor that fits, then centred (offsets halved, never negative).
FullscreenPlacement fullscreen_placement(std::int32_t mode_width, std::int32_t mode_height, std::int32_t screen_width,
                                         std::int32_t screen_height);

// The DirectDraw and GDI choice: the first mode of the screen's size, replaced by a later
// one of that size only when that one has `depth` bits.
std::optional<platform::DisplayMode> matching_mode(const std::vector<platform::DisplayMode>& modes, std::int32_t width,
                                                   std::int32_t height, std::int32_t depth);

// The Direct3D choice: the last adapter mode of the screen's size.
std::optional<platform::GpuDisplayMode> matching_adapter_mode(const std::vector<platform::GpuDisplayMode>& modes,
                                                              std::int32_t width, std::int32_t height);

// Whether the screen fits into a mode of that size (so that the mode can stand in when no
// mode has the screen's own size).
bool screen_fits(std::int32_t mode_width, std::int32_t mode_height, std::int32_t screen_width,
                 std::int32_t screen_height);

}  // namespace kobu::screen

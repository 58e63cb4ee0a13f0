#pragma once
// The screen record: the composed screen picture (a 32-bit frame without alpha whose pixels
// exist only with the GDI and DirectDraw back ends; Direct3D composes straight into its
// back buffer), the display mode used in full screen, and the DirectDraw surfaces. The
// sprite table lives in the Scene.
#include <cstdint>
#include <memory>

#include "gfx/frame.h"
#include "platform/display.h"

namespace kobu::screen {

struct Screen {
  gfx::Frame picture;
  std::int32_t fullscreen_width = 0;
  std::int32_t fullscreen_height = 0;
  std::unique_ptr<platform::PrimarySurface> primary;
  std::unique_ptr<platform::BackSurface> back;
  platform::SurfaceLock back_lock;  // what the back surface's last lock gave
};

// The largest screen: a side of 16384 pixels, 2^26 pixels in all (what the display
// surfaces take).
inline constexpr std::int32_t kMaxScreenSide = 16384;
inline constexpr std::int64_t kMaxScreenPixels = std::int64_t{1} << 26;
// Whether a screen picture of width × height can exist and be shown.
bool screen_size_allowed(std::int32_t width, std::int32_t height);

// Gives the picture the size and, when `with_pixels`, black pixel storage of that size
// (kept when it has that size already). False when the storage cannot be had.
bool shape_screen_picture(gfx::Frame& picture, std::int32_t width, std::int32_t height, bool with_pixels);

// Frees the picture's pixel storage.
void free_screen_pixels(gfx::Frame& picture);

}  // namespace kobu::screen

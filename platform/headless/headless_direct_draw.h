#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/headless/headless_display.h"

namespace kobu::platform {

// The DirectDraw-like object of the headless display: its primary surface is the desktop,
// which shows through the main window's picture; the back surface is memory in the
// configured pixel format. What fails and what goes lost comes from the display's
// HeadlessDirectDrawConfig.
class HeadlessDirectDraw final : public DirectDraw {
 public:
  explicit HeadlessDirectDraw(HeadlessDisplay& display) : display_(display) {}

  DrawResult set_cooperative_level(WindowHandle window, CooperativeLevel level) override;
  DrawResult display_modes(std::vector<DisplayMode>& modes) override;
  DrawResult set_display_mode(const DisplayMode& mode) override;
  DrawResult restore_display_mode() override;
  DrawResult create_primary_surface(std::unique_ptr<PrimarySurface>& surface) override;
  DrawResult create_back_surface(int width, int height, std::unique_ptr<BackSurface>& surface) override;
  void flip_to_gdi_surface() override {}

 private:
  HeadlessDisplay& display_;
};

// Whether the headless display makes a surface of that size: enough for any desktop, small
// enough that a hostile size cannot ask for gigabytes.
bool headless_surface_size_ok(int width, int height);

// Draws `source` (pixels from `fetch(x, y, argb)`, which says false for a point it has
// none for) onto `destination` of the window's picture (client coordinates), magnified by
// nearest neighbour when the destination is larger, clipped to the client area.
template <typename Fetch>
void copy_into_window(HeadlessWindows::Window& window, const PixelRect& source, const PixelRect& destination,
                      Fetch fetch) {
  if (source.width <= 0 || source.height <= 0 || destination.width <= 0 || destination.height <= 0) return;
  const std::int64_t left = std::max(0, destination.x);
  const std::int64_t top = std::max(0, destination.y);
  const std::int64_t right = std::min<std::int64_t>(window.size.width, std::int64_t{destination.x} + destination.width);
  const std::int64_t bottom =
      std::min<std::int64_t>(window.size.height, std::int64_t{destination.y} + destination.height);
  if (left >= right || top >= bottom) return;  // nothing of it falls inside the window
  for (std::int64_t y = top; y < bottom; ++y) {
    const std::int64_t sy = source.y + (y - destination.y) * source.height / destination.height;
    for (std::int64_t x = left; x < right; ++x) {
      const std::int64_t sx = source.x + (x - destination.x) * source.width / destination.width;
      std::uint32_t argb = 0;
      if (!fetch(static_cast<int>(sx), static_cast<int>(sy), argb)) continue;
      window.picture[static_cast<std::size_t>(y * window.size.width + x)] = argb | 0xFF000000u;
    }
  }
}

}  // namespace kobu::platform

/*
 * Works out the window rectangle, the screen's place in a full-screen mode and the display mode to
 * use, purely from the numbers passed in. windowed_rect adds the frame that client_rect_of takes
 * off again, both through side_width and side_height, so the two undo each other as long as
 * nothing is clamped. Sums are made in 64 bits and held to the int range only at the end.
 */
#include "screen/window_placement.h"

#include <algorithm>

#include "platform/window/picture_fit.h"

namespace kobu::screen {
namespace {

int clamp_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

std::int64_t side_width(const platform::FrameMetrics& m) { return std::int64_t{m.edge_width} + m.border_width; }
std::int64_t side_height(const platform::FrameMetrics& m) { return std::int64_t{m.edge_height} + m.border_height; }

}  // namespace

platform::PixelRect windowed_rect(std::int32_t screen_width, std::int32_t screen_height,
                                  const platform::FrameMetrics& metrics, platform::Size maximized_area) {
  const std::int64_t width = std::int64_t{screen_width} + 2 * side_width(metrics);
  const std::int64_t height = std::int64_t{screen_height} + 2 * side_height(metrics) + metrics.caption_height;
  // An 816-wide window in a 1920-wide area starts at (1920 - 816) / 2 = 552; one wider than the
  // area starts at 0 and runs out on the right.
  const std::int64_t x = std::max<std::int64_t>(0, (maximized_area.width - width) / 2);
  const std::int64_t y = std::max<std::int64_t>(0, (maximized_area.height - height) / 2);
  return {clamp_int(x), clamp_int(y), clamp_int(width), clamp_int(height)};
}

platform::PixelRect client_rect_of(const platform::PixelRect& outer, const platform::FrameMetrics& metrics) {
  const std::int64_t sx = side_width(metrics), sy = side_height(metrics);
  // An outer rectangle smaller than its frame gives a client size of 0, not a negative one.
  return {clamp_int(outer.x + sx), clamp_int(outer.y + sy + metrics.caption_height),
          clamp_int(std::max<std::int64_t>(0, outer.width - 2 * sx)),
          clamp_int(std::max<std::int64_t>(0, outer.height - 2 * sy - metrics.caption_height))};
}

FullscreenPlacement fullscreen_placement(std::int32_t mode_width, std::int32_t mode_height, std::int32_t screen_width,
                                         std::int32_t screen_height) {
  const platform::PictureFit fit = platform::whole_factor_fit({mode_width, mode_height}, {screen_width, screen_height});
  return {fit.place.x, fit.place.y, fit.factor};
}

std::optional<platform::DisplayMode> matching_mode(const std::vector<platform::DisplayMode>& modes, std::int32_t width,
                                                   std::int32_t height, std::int32_t depth) {
  std::optional<platform::DisplayMode> chosen;
  // With depth 32, modes of 16, 32 and 8 bits at the right size leave the 32-bit one chosen;
  // without it the 16-bit one, being first, stays.
  for (const platform::DisplayMode& m : modes)
    if (m.width == width && m.height == height && (!chosen || m.bits == depth)) chosen = m;
  return chosen;
}

std::optional<platform::GpuDisplayMode> matching_adapter_mode(const std::vector<platform::GpuDisplayMode>& modes,
                                                              std::int32_t width, std::int32_t height) {
  std::optional<platform::GpuDisplayMode> chosen;
  for (const platform::GpuDisplayMode& m : modes)
    if (m.width == width && m.height == height) chosen = m;
  return chosen;
}

bool screen_fits(std::int32_t mode_width, std::int32_t mode_height, std::int32_t screen_width,
                 std::int32_t screen_height) {
  // A screen without area fits nowhere, so a side of 0 or less is refused.
  return screen_width > 0 && screen_height > 0 && screen_width <= mode_width && screen_height <= mode_height;
}

}  // namespace kobu::screen

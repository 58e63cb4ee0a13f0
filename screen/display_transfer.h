#pragma once
// The pixel work of a transfer: which part of the screen picture goes where on the window,
// and the conversion of the picture into a DirectDraw surface's pixel format.
#include <cstdint>

#include "gfx/frame.h"
#include "platform/display.h"
#include "platform/gpu_device.h"
#include "screen/sprite.h"

namespace kobu::screen {

struct TransferRects {
  platform::PixelRect source;       // in the picture, rows counted from the top
  platform::PixelRect destination;  // in the window's client area
  bool operator==(const TransferRects&) const = default;
};

// The GDI transfer of `region` (inclusive bounds, inside the screen) of a screen of
// screen_height rows, placed at (centre_x, centre_y) and magnified by `scale`. The screen
// picture is a bottom-up bitmap, so the source row is counted from the bottom as
// screen_height − update_max_y − 1; the platform takes rows from the top.
TransferRects gdi_transfer_rects(const UpdateRegion& region, std::int32_t screen_height, std::int32_t centre_x,
                                 std::int32_t centre_y, std::int32_t scale);

// What the window shows of a back buffer presented enlarged (the device's
// present_enlarged): a black picture of width × height with `source` of `back` enlarged
// `scale` times at (x, y).
platform::GpuDevice::Picture enlarged_picture(const platform::GpuDevice::Picture& back, const platform::GpuRect& source,
                                              std::int32_t scale, std::int32_t x, std::int32_t y, std::int32_t width,
                                              std::int32_t height);

// The picture seen from its top row down.
platform::PictureView picture_view(const gfx::Frame& picture);

// Writes `region` of the 32-bit picture into the locked surface at the same place: 5-6-5
// and 5-5-5 16-bit pixels from the top bits of each channel, other 16-bit masks by moving
// each channel to its mask, 24-bit pixels as blue, green and red bytes, 32-bit pixels as
// they are. Other depths, and the parts outside either picture, are left alone.
void convert_region(const gfx::Frame& picture, const UpdateRegion& region, const platform::SurfaceLock& surface);

// One 32-bit 0xAARRGGBB colour in a 16-bit format given by its masks.
std::uint16_t to_16_bits(std::uint32_t argb, const platform::SurfaceFormat& format);

}  // namespace kobu::screen

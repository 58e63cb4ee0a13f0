/*
 * Works out where an updated part of the picture goes on the display and produces the pixels for
 * it, in free functions that keep no state between calls. One function turns an update region into
 * source and destination rectangles, another builds an enlarged copy of a back buffer part, and
 * the rest expose the 32-bit picture as rows or write it into a locked surface. The pixel-copying
 * functions clip to their buffers first; the rectangle function does no clipping.
 */
#include "screen/display_transfer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kobu::screen {
namespace {

// Saturates instead of wrapping, so callers do their sums in 64 bits and narrow only here.
int clamp_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// An eight-bit channel moved so that its top bit lands on the mask's top bit; the bits that
// fall outside the mask are dropped.
std::uint32_t place_channel(std::uint32_t channel, std::uint32_t mask) {
  if (mask == 0) return 0;
  // For mask 0xF800 the top bit is 15, so the shift is 8 and 0xFF becomes 0xF800; for 0x001F it is
  // −3 and 0xFF becomes 0x1F.
  const int shift = (31 - std::countl_zero(mask)) - 7;
  const std::uint32_t moved = shift >= 0 ? channel << shift : channel >> -shift;
  return moved & mask;
}

}  // namespace

TransferRects gdi_transfer_rects(const UpdateRegion& region, std::int32_t screen_height, std::int32_t centre_x,
                                 std::int32_t centre_y, std::int32_t scale) {
  // Region bounds are inclusive, hence the + 1: columns 10 to 19 are 10 wide.
  const std::int64_t width = std::int64_t{region.max_x} - region.min_x + 1;
  const std::int64_t height = std::int64_t{region.max_y} - region.min_y + 1;
  const std::int64_t bitmap_row = std::int64_t{screen_height} - region.max_y - 1;  // from the bottom
  // Turns the bottom-up row back into a top-down one: with height 480 and rows 10 to 19,
  // bitmap_row is 460 and top_row is 10.
  const std::int64_t top_row = screen_height - bitmap_row - height;
  TransferRects r;
  r.source = {region.min_x, clamp_int(top_row), clamp_int(width), clamp_int(height)};
  // Only the destination is scaled; the centring offset is already in display pixels. With
  // centre_x 100, scale 2 and min_x 10, the left edge is 120.
  r.destination = {clamp_int(centre_x + std::int64_t{region.min_x} * scale),
                   clamp_int(centre_y + std::int64_t{region.min_y} * scale), clamp_int(width * scale),
                   clamp_int(height * scale)};
  return r;
}

platform::GpuDevice::Picture enlarged_picture(const platform::GpuDevice::Picture& back, const platform::GpuRect& source,
                                              std::int32_t scale, std::int32_t x, std::int32_t y, std::int32_t width,
                                              std::int32_t height) {
  platform::GpuDevice::Picture out{std::max(width, 0), std::max(height, 0), {}};
  // Whatever the source doesn't cover stays opaque black, also on the early return below.
  out.pixels.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0xFF000000u);
  const std::int64_t k = std::max(scale, 1);
  // The source part inside the back buffer, and where it lands in the picture.
  const std::int64_t left = std::max(source.left, 0), top = std::max(source.top, 0);
  const std::int64_t right = std::min(source.right, back.width), bottom = std::min(source.bottom, back.height);
  if (left >= right || top >= bottom ||
      back.pixels.size() < static_cast<std::size_t>(back.width) * static_cast<std::size_t>(back.height))
    return out;
  // Source cut off at the left or top shifts the landing point by as many enlarged pixels:
  // source.left −2 with k 3 and x 0 gives to_x 6.
  const std::int64_t to_x = x + (left - source.left) * k, to_y = y + (top - source.top) * k;
  const std::int64_t x0 = std::max<std::int64_t>(to_x, 0);
  const std::int64_t x1 = std::min<std::int64_t>(to_x + (right - left) * k, out.width);
  const std::int64_t y0 = std::max<std::int64_t>(to_y, 0);
  const std::int64_t y1 = std::min<std::int64_t>(to_y + (bottom - top) * k, out.height);
  for (std::int64_t py = y0; py < y1; ++py) {
    // Each source row serves k output rows. y0 is never below to_y, so the division never sees a
    // negative number.
    const std::int64_t sy = top + (py - to_y) / k;
    for (std::int64_t px = x0; px < x1; ++px) {
      const std::int64_t sx = left + (px - to_x) / k;
      out.pixels[static_cast<std::size_t>(py * out.width + px)] =
          back.pixels[static_cast<std::size_t>(sy * back.width + sx)];
    }
  }
  return out;
}

platform::PictureView picture_view(const gfx::Frame& picture) {
  platform::PictureView view;
  if (!picture.pixels || picture.bits_per_pixel != 32) return view;
  view.top_row = reinterpret_cast<const std::uint32_t*>(picture.row_origin);
  // The view steps in 32-bit pixels, the frame in bytes.
  view.row_step = picture.row_step / 4;
  view.width = picture.width;
  view.height = picture.height;
  return view;
}

// The 5-6-5 and 5-5-5 formats come out as the top bits of each channel.
std::uint16_t to_16_bits(std::uint32_t argb, const platform::SurfaceFormat& format) {
  const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return static_cast<std::uint16_t>(place_channel(r, format.red_mask) | place_channel(g, format.green_mask) |
                                    place_channel(b, format.blue_mask));
}

void convert_region(const gfx::Frame& picture, const UpdateRegion& region, const platform::SurfaceLock& surface) {
  if (!picture.pixels || picture.bits_per_pixel != 32 || !surface.pixels) return;
  const int bits = surface.format.bits;
  if (bits != 16 && bits != 24 && bits != 32) return;
  const std::int64_t left = std::max(0, region.min_x), top = std::max(0, region.min_y);
  // Last column included, so widths count as width − 1; a region wholly outside leaves the loops
  // nothing to do.
  const std::int64_t right =
      std::min({std::int64_t{region.max_x}, std::int64_t{picture.width} - 1, std::int64_t{surface.width} - 1});
  const std::int64_t bottom =
      std::min({std::int64_t{region.max_y}, std::int64_t{picture.height} - 1, std::int64_t{surface.height} - 1});
  const std::int64_t bytes = bits / 8;
  for (std::int64_t y = top; y <= bottom; ++y) {
    const std::uint8_t* from = gfx::pixel_address(picture, left, y);
    std::uint8_t* to = surface.pixels + y * surface.pitch + left * bytes;
    for (std::int64_t x = left; x <= right; ++x, from += 4, to += bytes) {
      // Copied through memcpy because a pixel in the surface need not be aligned for its type, as
      // with 24-bit rows.
      std::uint32_t argb;
      std::memcpy(&argb, from, 4);
      if (bits == 32) {
        std::memcpy(to, &argb, 4);
      } else if (bits == 24) {
        // Blue, green, red in memory; the top byte is dropped.
        to[0] = static_cast<std::uint8_t>(argb);
        to[1] = static_cast<std::uint8_t>(argb >> 8);
        to[2] = static_cast<std::uint8_t>(argb >> 16);
      } else {
        const std::uint16_t word = to_16_bits(argb, surface.format);
        std::memcpy(to, &word, 2);
      }
    }
  }
}

}  // namespace kobu::screen

/*
 * Sizes textures for frames and converts frame pixels into 32-bit texels. The three public
 * functions must agree: when texture_size_for has to stay below the frame's side, upload_frame
 * scales the picture down and coordinate_divisor keeps coordinates in frame pixels. Width and
 * height are treated separately throughout.
 */
#include "screen/frame_texture_upload.h"

#include <algorithm>

#include "gfx/pixel_stores.h"

namespace kobu::screen {
namespace {

constexpr std::uint32_t kKeyColour = 0x00FF00;

// Side 100 with limit 2048 gives 128. With side 3000 and limit 1500 the doubling stops at 2048 and
// the result is cut to 1500. A limit below 1 gives 1.
std::int32_t power_of_two_at_least(std::int32_t side, std::int32_t limit) {
  std::int64_t p = 1;
  while (p < side && p < limit) p *= 2;
  return static_cast<std::int32_t>(std::min<std::int64_t>(p, std::max(limit, 1)));
}

// The frame pixel a texel shows: the same one while the texture is not smaller, else the
// nearest one of the frame scaled down to the texture.
std::int32_t source_index(std::int32_t texel, std::int32_t texture_side, std::int32_t frame_side) {
  if (texture_side >= frame_side) return texel;
  // A frame side of 300 on a texture side of 256 shows pixel 298 at texel 255. The product is
  // 64-bit so that large sides do not overflow.
  return static_cast<std::int32_t>(std::int64_t{texel} * frame_side / texture_side);
}

std::uint32_t converted(const gfx::Frame& frame, const std::uint8_t* p, std::uint32_t bias) {
  // Index 200 with bias 100 wraps to alpha 44.
  if (frame.bits_per_pixel == 8) return ((*p + bias) & 0xFF) << 24;
  const std::uint32_t v = gfx::load32(p);
  if (frame.has_alpha != 0) return v;
  return (v & 0x00FFFFFF) == kKeyColour ? 0 : v | 0xFF000000;
}

}  // namespace

TextureSize texture_size_for(std::int32_t frame_width, std::int32_t frame_height, const platform::GpuCaps& caps) {
  TextureSize size{power_of_two_at_least(frame_width, caps.max_texture_width),
                   power_of_two_at_least(frame_height, caps.max_texture_height)};
  if (caps.textures_square) {
    // A 100 × 300 frame gets 128 × 512 first, then 512 × 512 if both limits allow it.
    const std::int32_t side = std::min({std::max(size.width, size.height), std::max(caps.max_texture_width, 1),
                                        std::max(caps.max_texture_height, 1)});
    size = {side, side};
  }
  return size;
}

TextureSize coordinate_divisor(const gfx::Frame& frame, const platform::GpuTexture& texture) {
  // For a frame 300 wide on a texture 256 wide, x = 150 becomes 150 / 300, the middle of the
  // texture as it should be.
  return {texture.width() < frame.width ? frame.width : texture.width(),
          texture.height() < frame.height ? frame.height : texture.height()};
}

bool upload_frame(const gfx::Frame& frame, platform::GpuTexture& texture, std::int32_t bias) {
  const std::int32_t tw = texture.width(), th = texture.height();
  const std::int32_t width = std::min(tw, frame.width), height = std::min(th, frame.height);
  if (width <= 0 || height <= 0) return true;
  const platform::GpuLockedArea area = texture.lock({0, 0, width, height});
  if (area.bits == nullptr) return false;
  const bool drawable = frame.bits_per_pixel == 8 || frame.bits_per_pixel == 32;
  const std::int32_t step = gfx::bytes_per_pixel(frame);
  for (std::int32_t y = 0; y < height; ++y) {
    // The pitch counts 32-bit texels, not bytes.
    std::uint32_t* out = area.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(area.pitch);
    if (!drawable) {
      std::fill(out, out + width, 0u);
      continue;
    }
    const std::uint8_t* row = gfx::pixel_address(frame, 0, source_index(y, th, frame.height));
    for (std::int32_t x = 0; x < width; ++x)
      out[x] = converted(frame, row + std::int64_t{source_index(x, tw, frame.width)} * step,
                         static_cast<std::uint32_t>(bias));
  }
  texture.unlock();
  return true;
}

}  // namespace kobu::screen

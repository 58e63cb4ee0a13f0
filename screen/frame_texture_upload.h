#pragma once
// How a frame becomes an A8R8G8B8 texture of the Direct3D-class device: the texture's
// size, the divisor of its coordinates and the conversion of the pixels.
#include <cstdint>

#include "gfx/frame.h"
#include "platform/gpu_device.h"

namespace kobu::screen {

struct TextureSize {
  std::int32_t width = 0, height = 0;
  bool operator==(const TextureSize&) const = default;
};

// Each side the smallest power of two not below the frame's side, limited to the device's
// largest texture, and square when the device wants square textures.
TextureSize texture_size_for(std::int32_t frame_width, std::int32_t frame_height, const platform::GpuCaps& caps);

// What texture coordinates are divided by on each axis: the frame's side when the texture
// had to be made smaller than the frame (it is then resampled to fit), else the texture's.
TextureSize coordinate_divisor(const gfx::Frame& frame, const platform::GpuTexture& texture);

// Writes the frame into the texture's top-left part (the frame's area, or all of a smaller
// texture, nearest pixel). 32-bit frames with alpha are copied as they are; without alpha
// they get alpha 255 except the key colour 0x00FF00, which becomes 0 (transparent). An
// 8-bit frame becomes an alpha texture: alpha (index + bias) mod 256, colour 0. Other
// depths leave the texture transparent. False when the texture could not be locked.
bool upload_frame(const gfx::Frame& frame, platform::GpuTexture& texture, std::int32_t bias);

}  // namespace kobu::screen

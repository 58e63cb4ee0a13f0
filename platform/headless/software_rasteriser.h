#pragma once
// The fixed-function pipeline of the software GPU device: triangle set-up with the top-left
// fill rule on pixel centres at integer coordinates, then per pixel the texture stages and
// the blender, in integer arithmetic on 8-bit channels so that a picture comes out the same
// on every machine.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gpu_device.h"
#include "platform/headless/software_texel_maths.h"

namespace kobu::platform {

struct RasterState {
  bool alpha_blend = false;
  GpuBlendFactor source = GpuBlendFactor::One;
  GpuBlendFactor destination = GpuBlendFactor::Zero;
  std::array<GpuSampler, kMaxTextureStages> samplers{};
  std::array<GpuStage, kMaxTextureStages> stages = default_gpu_stages();
  // Shared with the textures, so a texture released while bound stays readable.
  std::array<std::shared_ptr<const PixelImage>, kMaxTextureStages> textures{};
  std::uint32_t texture_factor = 0xFFFFFFFF;
  GpuRect viewport;  // drawing is clipped to it
};

// Fills the part of `rect` inside the target.
void fill_rect(PixelImage& target, const GpuRect& rect, std::uint32_t argb);

// Draws a triangle strip with the state's stages and blending.
void rasterise_strip(PixelImage& target, const RasterState& state, std::span<const GpuVertex> vertices,
                     std::int32_t coordinate_pairs);

}  // namespace kobu::platform

#pragma once
// The per-pixel arithmetic of the software GPU device on 8-bit channels: texel reads with
// the addressing modes, nearest and bilinear sampling, the texture-stage operations and
// the blender's channel formula.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gpu_device.h"

namespace kobu::platform {

// Texels or pixels, 0xAARRGGBB, rows top-down.
struct PixelImage {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  PixelImage() = default;
  PixelImage(std::int32_t w, std::int32_t h, std::uint32_t fill = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  std::uint32_t at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

namespace software {

struct Channels {
  std::int32_t r = 0, g = 0, b = 0, a = 0;
};

inline Channels unpack(std::uint32_t v) {
  return {static_cast<std::int32_t>((v >> 16) & 0xFF), static_cast<std::int32_t>((v >> 8) & 0xFF),
          static_cast<std::int32_t>(v & 0xFF), static_cast<std::int32_t>(v >> 24)};
}

inline std::uint32_t pack(const Channels& c) {
  return (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
         (static_cast<std::uint32_t>(c.g) << 8) | static_cast<std::uint32_t>(c.b);
}

// Texel coordinates are clamped to this before they become integers.
inline constexpr double kTexelLimit = 1 << 30;

// Rounds toward minus infinity after clamping (std::floor is a library call on the
// baseline instruction set, and this runs for every pixel).
inline std::int32_t to_texel(double t) {
  t = std::clamp(t, -kTexelLimit, kTexelLimit);
  const auto i = static_cast<std::int32_t>(t);
  return i - (t < i ? 1 : 0);
}

// The texel at (x, y); outside the image the border colour or the nearest edge texel.
inline std::uint32_t texel(const PixelImage& image, const GpuSampler& sampler, std::int32_t x, std::int32_t y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
    if (sampler.addressing == GpuAddressing::Border) return sampler.border_argb;
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
  }
  return image.at(x, y);
}

// The bilinear sample of texel (x0, y0) and its neighbours right and below, with weights
// wx and wy of 0..256 (256 moving on to the next texel).
inline std::uint32_t sample_linear_at(const PixelImage& image, const GpuSampler& sampler, std::int32_t x0,
                                      std::int32_t y0, std::int32_t wx, std::int32_t wy) {
  if (wx == 256) { ++x0; wx = 0; }
  if (wy == 256) { ++y0; wy = 0; }
  // On a texel centre (as every unscaled sprite samples) the weights leave that texel alone.
  if (wx == 0 && wy == 0) return texel(image, sampler, x0, y0);
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < image.width && y0 + 1 < image.height) {
    // All four texels inside: read in place, and mixed two channels at a time, red with
    // blue and alpha with green, each in 32 bits of a 64-bit word. No sum passes
    // 65280 × 256 + 32768, so nothing carries from one channel into the next.
    const std::uint32_t* p = image.pixels.data() + static_cast<std::size_t>(y0) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x0);
    const std::size_t w = static_cast<std::size_t>(image.width);
    const auto spread = [](std::uint32_t c) {
      return (std::uint64_t{c & 0x00FF0000u} << 16) | (c & 0xFFu);
    };
    const auto mix = [&](std::uint64_t a00, std::uint64_t a10, std::uint64_t a01, std::uint64_t a11) {
      const std::uint64_t ux = static_cast<std::uint64_t>(wx), uy = static_cast<std::uint64_t>(wy);
      const std::uint64_t top = a00 * (256 - ux) + a10 * ux;
      const std::uint64_t bottom = a01 * (256 - ux) + a11 * ux;
      return ((top * (256 - uy) + bottom * uy + 0x0000800000008000ull) >> 16) & 0x000000FF000000FFull;
    };
    const std::uint64_t rb = mix(spread(p[0]), spread(p[1]), spread(p[w]), spread(p[w + 1]));
    const std::uint64_t ag = mix(spread(p[0] >> 8), spread(p[1] >> 8), spread(p[w] >> 8), spread(p[w + 1] >> 8));
    return static_cast<std::uint32_t>(((rb >> 16) | rb) & 0x00FF00FFu) |
           (static_cast<std::uint32_t>(((ag >> 16) | ag) & 0x00FF00FFu) << 8);
  }
  const Channels c00 = unpack(texel(image, sampler, x0, y0)), c10 = unpack(texel(image, sampler, x0 + 1, y0));
  const Channels c01 = unpack(texel(image, sampler, x0, y0 + 1)), c11 = unpack(texel(image, sampler, x0 + 1, y0 + 1));
  auto mix = [&](std::int32_t a00, std::int32_t a10, std::int32_t a01, std::int32_t a11) {
    const std::int32_t top = a00 * (256 - wx) + a10 * wx;
    const std::int32_t bottom = a01 * (256 - wx) + a11 * wx;
    return (top * (256 - wy) + bottom * wy + 32768) >> 16;
  };
  return pack({mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
               mix(c00.a, c10.a, c01.a, c11.a)});
}

// Bilinear weights have 8 fractional bits, as the samplers of graphics hardware have.
inline std::uint32_t sample_linear(const PixelImage& image, const GpuSampler& sampler, double u, double v) {
  const double fx = u * image.width - 0.5;
  const double fy = v * image.height - 0.5;
  const std::int32_t x0 = to_texel(fx), y0 = to_texel(fy);
  const auto wx = static_cast<std::int32_t>((std::clamp(fx, -kTexelLimit, kTexelLimit) - x0) * 256 + 0.5);
  const auto wy = static_cast<std::int32_t>((std::clamp(fy, -kTexelLimit, kTexelLimit) - y0) * 256 + 0.5);
  return sample_linear_at(image, sampler, x0, y0, wx, wy);
}

// The image at texture coordinates (u, v) with the sampler's minification or magnification
// filter; opaque black without an image (a stage without a texture).
std::uint32_t sample(const PixelImage* image, const GpuSampler& sampler, bool minify, double u, double v);

// A texture-stage operation on one 0..255 channel.
inline std::int32_t stage_channel(GpuStageOp op, std::int32_t arg1, std::int32_t arg2) {
  switch (op) {
    case GpuStageOp::Disable:
    case GpuStageOp::SelectArg1: return arg1;
    case GpuStageOp::Modulate: return (arg1 * arg2 + 127) / 255;
    case GpuStageOp::Modulate2x: return std::min(255, (2 * arg1 * arg2 + 127) / 255);
    case GpuStageOp::Modulate4x: return std::min(255, (4 * arg1 * arg2 + 127) / 255);
    case GpuStageOp::Add: return std::min(255, arg1 + arg2);
    case GpuStageOp::Subtract: return std::max(0, arg1 - arg2);
    case GpuStageOp::AddSigned2x: return std::clamp(2 * (arg1 + arg2) - 255, 0, 255);
  }
  return arg1;
}

// A blend factor for one channel, 0..255.
inline std::int32_t blend_factor(GpuBlendFactor factor, std::int32_t source_alpha, std::int32_t destination) {
  switch (factor) {
    case GpuBlendFactor::Zero: return 0;
    case GpuBlendFactor::One: return 255;
    case GpuBlendFactor::SourceAlpha: return source_alpha;
    case GpuBlendFactor::InverseSourceAlpha: return 255 - source_alpha;
    case GpuBlendFactor::DestinationColour: return destination;
    case GpuBlendFactor::InverseDestinationColour: return 255 - destination;
  }
  return 0;
}

// The blender on one channel: (source × fs + destination × fd) / 255 rounded, saturated.
inline std::int32_t blend_channel(std::int32_t source, std::int32_t source_factor, std::int32_t destination,
                                  std::int32_t destination_factor) {
  return std::min(255, (source * source_factor + destination * destination_factor + 127) / 255);
}

}  // namespace software
}  // namespace kobu::platform

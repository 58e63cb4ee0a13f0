#include "platform/headless/software_texel_maths.h"

namespace kobu::platform::software {
namespace {

// Bilinear weights have 8 fractional bits, as the samplers of graphics hardware have.
std::uint32_t sample_linear(const PixelImage& image, const GpuSampler& sampler, double u, double v) {
  const double fx = u * image.width - 0.5;
  const double fy = v * image.height - 0.5;
  std::int32_t x0 = to_texel(fx), y0 = to_texel(fy);
  std::int32_t wx = static_cast<std::int32_t>((std::clamp(fx, -kTexelLimit, kTexelLimit) - x0) * 256 + 0.5);
  std::int32_t wy = static_cast<std::int32_t>((std::clamp(fy, -kTexelLimit, kTexelLimit) - y0) * 256 + 0.5);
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

}  // namespace

std::uint32_t sample(const PixelImage* image, const GpuSampler& sampler, bool minify, double u, double v) {
  if (image == nullptr || image->width <= 0 || image->height <= 0) return 0xFF000000;
  const GpuFilter filter = minify ? sampler.minification : sampler.magnification;
  if (filter == GpuFilter::Point) return texel(*image, sampler, to_texel(u * image->width), to_texel(v * image->height));
  return sample_linear(*image, sampler, u, v);
}

}  // namespace kobu::platform::software

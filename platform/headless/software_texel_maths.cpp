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

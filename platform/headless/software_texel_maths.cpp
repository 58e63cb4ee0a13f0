/*
 * Picks the sampler's filter for shrinking or enlarging and reads one colour through it.
 */
#include "platform/headless/software_texel_maths.h"

namespace kobu::platform::software {

std::uint32_t sample(const PixelImage* image, const GpuSampler& sampler, bool minify, double u, double v) {
  if (image == nullptr || image->width <= 0 || image->height <= 0) return 0xFF000000;
  const GpuFilter filter = minify ? sampler.minification : sampler.magnification;
  // With width 4, u = 0.6 gives 2.4, so texel 2 is read.
  if (filter == GpuFilter::Point) return texel(*image, sampler, to_texel(u * image->width), to_texel(v * image->height));
  return sample_linear(*image, sampler, u, v);
}

}  // namespace kobu::platform::software

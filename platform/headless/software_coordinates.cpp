#include <emmintrin.h>

#include "platform/headless/software_coordinates.h"
#include "platform/headless/software_texel_maths.h"

namespace kobu::platform::software {
namespace {

// to_texel and the 8-bit weight of sample_linear on two coordinates at once.
void texels_and_weights(__m128d f, std::int32_t* texel_index, std::int32_t* weight) {
  const __m128d high = _mm_set1_pd(kTexelLimit), low = _mm_set1_pd(-kTexelLimit);
  // std::clamp's choices as masks: below, above, else the value (a NaN stays a NaN).
  const __m128d below = _mm_cmplt_pd(f, low), above = _mm_cmplt_pd(high, f);
  const __m128d clamped = _mm_or_pd(_mm_and_pd(below, low),
                                    _mm_andnot_pd(below, _mm_or_pd(_mm_and_pd(above, high), _mm_andnot_pd(above, f))));
  const __m128i truncated = _mm_cvttpd_epi32(clamped);
  // −1 in each 32-bit lane whose value lies below its truncation: one less.
  const __m128i less = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(clamped, _mm_cvtepi32_pd(truncated))),
                                         _MM_SHUFFLE(3, 3, 2, 0));
  const __m128i index = _mm_add_epi32(truncated, less);
  const __m128d fraction = _mm_sub_pd(clamped, _mm_cvtepi32_pd(index));
  const __m128i w = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(fraction, _mm_set1_pd(256.0)), _mm_set1_pd(0.5)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(texel_index), index);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(weight), w);
}

}  // namespace

void sample_coordinates(const CoordinateRow& row, std::int64_t n, const SampleCoordinates& out) {
  const __m128d lanes = _mm_set_pd(1, 0);
  const __m128d width = _mm_set1_pd(row.width), height = _mm_set1_pd(row.height), half = _mm_set1_pd(0.5);
  const auto weighted = [](const __m128d (&ed)[3], const double (&w)[3]) {
    const __m128d sum = _mm_add_pd(_mm_mul_pd(ed[0], _mm_set1_pd(w[0])), _mm_mul_pd(ed[1], _mm_set1_pd(w[1])));
    return _mm_add_pd(sum, _mm_mul_pd(ed[2], _mm_set1_pd(w[2])));
  };
  // Pairs of pixels; after an odd last one, the second lane is dropped.
  for (std::int64_t k = 0; k < n; k += 2) {
    const __m128d offset = _mm_add_pd(lanes, _mm_set1_pd(static_cast<double>(k)));
    __m128d ed[3];
    for (int i = 0; i < 3; ++i)
      ed[i] = _mm_add_pd(_mm_set1_pd(static_cast<double>(row.e[i])),
                         _mm_mul_pd(offset, _mm_set1_pd(static_cast<double>(row.step[i]))));
    std::int32_t x0[2], y0[2], wx[2], wy[2];
    texels_and_weights(_mm_sub_pd(_mm_mul_pd(weighted(ed, row.u), width), half), x0, wx);
    texels_and_weights(_mm_sub_pd(_mm_mul_pd(weighted(ed, row.v), height), half), y0, wy);
    for (std::int64_t j = 0; j < 2 && k + j < n; ++j) {
      out.x0[k + j] = x0[j];
      out.y0[k + j] = y0[j];
      out.wx[k + j] = wx[j];
      out.wy[k + j] = wy[j];
    }
  }
}

}  // namespace kobu::platform::software

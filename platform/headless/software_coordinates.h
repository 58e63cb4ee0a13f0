#pragma once
// The texel coordinates of a row of bilinear samples of the software GPU device: for each
// pixel the edge functions in double precision, the texture coordinates they weight, and
// the texel and 8-bit weights of sample_linear. Two pixels go through each SSE2 operation
// (the baseline), each lane doing the one-pixel arithmetic in the same order, so each gets
// the bits the one-pixel code gets. (A four-lane AVX2 version measured slower here.)
#include <cstdint>

namespace kobu::platform::software {

struct CoordinateRow {
  double u[3] = {}, v[3] = {};  // each coordinate as the edge functions' weights
  double width = 0, height = 0;  // of the texture
  // The edge functions at the row's first pixel and their step a pixel, below 2^53 in
  // magnitude over the whole row, so that stepping them in doubles is exact.
  std::int64_t e[3] = {}, step[3] = {};
};

// Texel column and row of each pixel's top-left sample and its weights, n of each.
struct SampleCoordinates {
  std::int32_t *x0, *y0, *wx, *wy;
};

// The coordinates of n pixels (n ≥ 0) into out.
void sample_coordinates(const CoordinateRow& row, std::int64_t n, const SampleCoordinates& out);

}  // namespace kobu::platform::software

/*
 * Places a picture in an area and converts points and rectangles between the two. Both fits choose
 * a size and leave the offsets to one centring helper; the PictureFit they return is what the two
 * mapping functions work from. Products and far edges are computed in 64 bits and saturate to int
 * on the way out.
 */
#include "platform/window/picture_fit.h"

#include <algorithm>

namespace kobu::platform {
namespace {

int clamp_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounds down where plain / rounds towards zero: −1 over 3 gives −1, not 0. It needs b above zero,
// which the callers check first.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

PictureFit centred(Size area, std::int64_t width, std::int64_t height, int factor) {
  const std::int64_t x = std::max<std::int64_t>(0, (std::int64_t{area.width} - width) / 2);
  const std::int64_t y = std::max<std::int64_t>(0, (std::int64_t{area.height} - height) / 2);
  return {{clamp_int(x), clamp_int(y), clamp_int(width), clamp_int(height)}, factor};
}

// Maps one edge of the picture to the area.
std::int64_t edge(std::int64_t v, std::int64_t place_start, std::int64_t place_size, std::int64_t picture_size) {
  return place_start + floor_div(v * place_size, picture_size);
}

}  // namespace

// A 640×480 picture in 1920×1080 gets min(3, 2) = 2 and sits at (320, 60) as 1280×960.
PictureFit whole_factor_fit(Size area, Size picture) {
  int k = 1;
  if (picture.width > 0 && picture.height > 0)
    k = std::max(1, std::min(area.width / picture.width, area.height / picture.height));
  return centred(area, std::int64_t{k} * picture.width, std::int64_t{k} * picture.height, k);
}

PictureFit aspect_fit(Size area, Size picture) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  // Tries the full width first: 640×480 in 1920×1080 would be 1440 high, so the height becomes
  // 1080 and the width 1440.
  std::int64_t width = area.width, height = std::int64_t{area.width} * picture.height / picture.width;
  if (height > area.height) {
    height = area.height;
    width = std::int64_t{area.height} * picture.width / picture.height;
  }
  if (width < picture.width || height < picture.height) {
    width = picture.width;
    height = picture.height;
  }
  // Both sides must be the same multiple. A 2×3 picture in 10×4 becomes 2×4: the width alone would
  // pass as factor 1.
  const bool whole = width % picture.width == 0 && width / picture.width * picture.height == height;
  return centred(area, width, height, whole ? static_cast<int>(width / picture.width) : 1);
}

Point area_to_picture(const PictureFit& fit, Size picture, Point p) {
  // An empty place, such as the default fit of an empty picture, would divide by zero below.
  if (fit.place.width <= 0 || fit.place.height <= 0) return p;
  // With the place at x = 320 and factor 2, x = 319 maps to −1; rounding towards zero would put it
  // on pixel 0.
  return {clamp_int(floor_div((std::int64_t{p.x} - fit.place.x) * picture.width, fit.place.width)),
          clamp_int(floor_div((std::int64_t{p.y} - fit.place.y) * picture.height, fit.place.height))};
}

PixelRect picture_to_area(const PictureFit& fit, Size picture, const PixelRect& r) {
  if (picture.width <= 0 || picture.height <= 0) return r;
  const std::int64_t x0 = edge(r.x, fit.place.x, fit.place.width, picture.width);
  const std::int64_t y0 = edge(r.y, fit.place.y, fit.place.height, picture.height);
  // The far edge is mapped like the near one and the size taken as their difference, so adjacent
  // rectangles meet without gap or overlap: two pixels over a width of 3 take 1 and 2.
  const std::int64_t x1 = edge(std::int64_t{r.x} + r.width, fit.place.x, fit.place.width, picture.width);
  const std::int64_t y1 = edge(std::int64_t{r.y} + r.height, fit.place.y, fit.place.height, picture.height);
  return {clamp_int(x0), clamp_int(y0), clamp_int(x1 - x0), clamp_int(y1 - y0)};
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
  const std::int64_t x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const std::int64_t x1 = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  const std::int64_t y1 = std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  // Rectangles that merely touch share nothing, and sizes never come out negative.
  if (x1 <= x0 || y1 <= y0) return {clamp_int(x0), clamp_int(y0), 0, 0};
  return {clamp_int(x0), clamp_int(y0), clamp_int(x1 - x0), clamp_int(y1 - y0)};
}

}  // namespace kobu::platform

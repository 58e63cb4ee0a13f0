#include "platform/headless/software_rasteriser.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/headless/software_coordinates.h"

namespace kobu::platform {
namespace {

using namespace software;

// Vertex positions are snapped to 1/256 pixel, as graphics hardware snaps them.
constexpr std::int64_t kSubpixel = 256;
// Positions beyond this many pixels are clamped, so that the edge products fit 64 bits.
constexpr double kGuardBand = 1 << 20;

std::int64_t snap(float coordinate) {
  const double c = std::clamp(static_cast<double>(coordinate), -kGuardBand, kGuardBand);
  return std::llround(c * kSubpixel);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

struct Point {
  std::int64_t x = 0, y = 0;
};

// Twice the signed area of (a, b, p); positive when p lies right of a→b on the y-down screen.
std::int64_t edge(const Point& a, const Point& b, std::int64_t px, std::int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Pixel centres exactly on an edge belong to the triangle when the edge is a top edge
// (horizontal, interior below) or a left edge, so shared edges are drawn once.
bool top_left(const Point& a, const Point& b) {
  const std::int64_t dy = b.y - a.y;
  return dy < 0 || (dy == 0 && b.x > a.x);
}

struct ArgValues {
  Channels texture, diffuse, current, factor;
};

Channels argument(const GpuStageArg& arg, const ArgValues& values) {
  Channels c;
  switch (arg.source) {
    case GpuStageSource::Texture: c = values.texture; break;
    case GpuStageSource::Diffuse: c = values.diffuse; break;
    case GpuStageSource::Current: c = values.current; break;
    case GpuStageSource::TextureFactor: c = values.factor; break;
  }
  if (arg.alpha_replicate) c.r = c.g = c.b = c.a;
  return c;
}

bool uses_texture(const GpuStage& stage) {
  auto reads = [](const GpuStageOperation& o) {
    return o.op != GpuStageOp::Disable &&
           (o.arg1.source == GpuStageSource::Texture ||
            (o.op != GpuStageOp::SelectArg1 && o.arg2.source == GpuStageSource::Texture));
  };
  return reads(stage.colour) || reads(stage.alpha);
}

// The values interpolated over a triangle: the diffuse channels r, g, b, a, then u0, v0,
// u1, v1.
constexpr int kValues = 8;
constexpr int kFirstCoordinate = 4;

// Everything one triangle needs per pixel.
struct Triangle {
  const GpuVertex* v[3];
  double inv_area = 0;
  bool perspective = false;
  bool constant_diffuse = false;  // then no colour is interpolated
  double value[kValues][3] = {};  // per vertex
  double scaled[kValues][3] = {};  // per vertex, over the doubled area: weights of the edge functions
  std::array<bool, kMaxTextureStages> minify{};
};

void set_values(Triangle& t) {
  for (int i = 0; i < 3; ++i) {
    const GpuVertex& v = *t.v[i];
    const Channels c = unpack(v.diffuse);
    const double values[kValues] = {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b),
                                    static_cast<double>(c.a), v.u0, v.v0, v.u1, v.v1};
    for (int k = 0; k < kValues; ++k) {
      t.value[k][i] = values[k];
      t.scaled[k][i] = values[k] * t.inv_area;
    }
  }
  t.constant_diffuse = t.v[0]->diffuse == t.v[1]->diffuse && t.v[1]->diffuse == t.v[2]->diffuse;
}

struct Attributes {
  Channels diffuse;
  double u[2] = {0, 0}, v[2] = {0, 0};
};

// `e` holds the edge functions at the pixel: vertex i's barycentric weight is e[i] / area.
Attributes interpolate(const Triangle& t, const std::int64_t (&e)[3]) {
  const double e0 = static_cast<double>(e[0]), e1 = static_cast<double>(e[1]), e2 = static_cast<double>(e[2]);
  const int first = t.constant_diffuse ? kFirstCoordinate : 0;
  double out[kValues] = {};
  if (!t.perspective) {
    for (int k = first; k < kValues; ++k) out[k] = e0 * t.scaled[k][0] + e1 * t.scaled[k][1] + e2 * t.scaled[k][2];
  } else {
    const double w[3] = {e0 * t.v[0]->rhw, e1 * t.v[1]->rhw, e2 * t.v[2]->rhw};
    const double q = w[0] + w[1] + w[2];
    for (int k = first; k < kValues; ++k)
      out[k] = q != 0 ? (w[0] * t.value[k][0] + w[1] * t.value[k][1] + w[2] * t.value[k][2]) / q : t.value[k][0];
  }
  Attributes a;
  if (t.constant_diffuse) {
    a.diffuse = unpack(t.v[0]->diffuse);
  } else {
    auto channel = [](double c) { return static_cast<std::int32_t>(std::clamp(std::floor(c + 0.5), 0.0, 255.0)); };
    a.diffuse = {channel(out[0]), channel(out[1]), channel(out[2]), channel(out[3])};
  }
  a.u[0] = out[4];
  a.v[0] = out[5];
  a.u[1] = out[6];
  a.v[1] = out[7];
  return a;
}

// What a strip's stages need, worked out once: how many run, and which read a texture.
struct StagePlan {
  std::int32_t count = 0;
  std::array<bool, kMaxTextureStages> samples{};
  std::array<int, kMaxTextureStages> pair{};
  Channels factor;
};

StagePlan plan_stages(const RasterState& state, std::int32_t pairs) {
  StagePlan plan;
  plan.factor = unpack(state.texture_factor);
  while (plan.count < kMaxTextureStages &&
         state.stages[static_cast<std::size_t>(plan.count)].colour.op != GpuStageOp::Disable) {
    const auto s = static_cast<std::size_t>(plan.count);
    plan.samples[s] = uses_texture(state.stages[s]);
    plan.pair[s] = plan.count < pairs ? plan.count : 0;
    ++plan.count;
  }
  return plan;
}

Channels run_stages(const RasterState& state, const StagePlan& plan, const Triangle& t, const Attributes& at) {
  ArgValues values;
  values.diffuse = at.diffuse;
  values.current = at.diffuse;
  values.factor = plan.factor;
  for (std::int32_t s = 0; s < plan.count; ++s) {
    const auto i = static_cast<std::size_t>(s);
    const GpuStage& stage = state.stages[i];
    if (plan.samples[i]) {
      const int pair = plan.pair[i];
      values.texture = unpack(sample(state.textures[i].get(), state.samplers[i], t.minify[i], at.u[pair], at.v[pair]));
    }
    const Channels c1 = argument(stage.colour.arg1, values), c2 = argument(stage.colour.arg2, values);
    Channels next;
    next.r = stage_channel(stage.colour.op, c1.r, c2.r);
    next.g = stage_channel(stage.colour.op, c1.g, c2.g);
    next.b = stage_channel(stage.colour.op, c1.b, c2.b);
    if (stage.alpha.op == GpuStageOp::Disable) {
      next.a = values.current.a;
    } else {
      next.a = stage_channel(stage.alpha.op, argument(stage.alpha.arg1, values).a, argument(stage.alpha.arg2, values).a);
    }
    values.current = next;
  }
  return values.current;
}

// The composer's usual pair, source alpha and its inverse: each channel, alpha too,
// (s × a + d × (255 − a) + 127) / 255, the division by 255 a multiplication and a shift
// (exact up to 65535). An opaque source comes out as itself and a transparent one leaves
// the destination, as the formula gives.
[[gnu::always_inline]] inline std::uint32_t blend_over(const Channels& s, std::uint32_t destination) {
  const auto a = static_cast<std::uint32_t>(s.a);
  if (a == 255) return pack(s);
  if (a == 0) return destination;
  const std::uint32_t ia = 255 - a;
  const auto mix = [&](std::int32_t sc, int shift) {
    return ((static_cast<std::uint32_t>(sc) * a + ((destination >> shift) & 0xFF) * ia + 127) * 0x8081u) >> 23;
  };
  return (mix(s.a, 24) << 24) | (mix(s.r, 16) << 16) | (mix(s.g, 8) << 8) | mix(s.b, 0);
}

// blend_over of n sources onto the pixels of a row, four at a time in 16-bit lanes with
// SSE2: s × a + d × (255 − a) + 127 is at most 65152, and (x + 1 + (x >> 8)) >> 8 is x / 255
// for every x below 65535. Opaque and transparent sources need no branch: the formula gives
// the source and the pixel.
void blend_over_row(const std::uint32_t* source, std::uint32_t* out, std::int64_t n) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(127);
  const __m128i one = _mm_set1_epi16(1);
  const auto mix = [&](__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i x =
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))), half);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
  };
  std::int64_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
    const __m128i low = mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i high = mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(low, high));
  }
  for (; k < n; ++k) out[k] = blend_over(unpack(source[k]), out[k]);
}

std::uint32_t blend(const RasterState& state, const Channels& s, std::uint32_t destination) {
  if (!state.alpha_blend) return pack(s);
  if (state.source == GpuBlendFactor::SourceAlpha && state.destination == GpuBlendFactor::InverseSourceAlpha)
    return blend_over(s, destination);
  const Channels d = unpack(destination);
  auto one = [&](std::int32_t sc, std::int32_t dc) {
    return blend_channel(sc, blend_factor(state.source, s.a, dc), dc, blend_factor(state.destination, s.a, dc));
  };
  return pack({one(s.r, d.r), one(s.g, d.g), one(s.b, d.b), one(s.a, d.a)});
}

// Texels per pixel along the steeper screen axis, for choosing magnification or
// minification: above 1 the texture is minified.
double texel_scale(const Triangle& t, const double (&dldx)[3], const double (&dldy)[3], int pair,
                   const PixelImage& image) {
  double dudx = 0, dvdx = 0, dudy = 0, dvdy = 0;
  for (int i = 0; i < 3; ++i) {
    const double u = pair == 0 ? t.v[i]->u0 : t.v[i]->u1;
    const double v = pair == 0 ? t.v[i]->v0 : t.v[i]->v1;
    dudx += dldx[i] * u;
    dvdx += dldx[i] * v;
    dudy += dldy[i] * u;
    dvdy += dldy[i] * v;
  }
  dudx *= image.width;
  dudy *= image.width;
  dvdx *= image.height;
  dvdy *= image.height;
  return std::max(std::hypot(dudx, dvdx), std::hypot(dudy, dvdy));
}

// The composer's ordinary sprite: one stage modulating the texture by a diffuse colour that
// is the same at every vertex, with affine coordinates. Its products come from tables, for
// the same results as the general stage arithmetic in a fraction of the time.
struct ModulatedTexture {
  const PixelImage* image = nullptr;
  const GpuSampler* sampler = nullptr;
  bool minify = false;
  int u = 0, v = 0;  // the value indices of the coordinate pair
  // One texel a pixel along both axes, without turning: a row then walks the texels one by
  // one once its first pixel falls on a texel centre.
  bool unit_steps = false;
  // Every product is the texel's own channel: a white diffuse (or an alpha taken from the
  // texture alone).
  bool white = false;
  std::array<std::array<std::int32_t, 256>, 4> product{};  // r, g, b, a
};

// A texel through the sprite stage's products.
[[gnu::always_inline]] inline Channels modulated(const ModulatedTexture& m, std::uint32_t texel_argb) {
  const Channels x = unpack(texel_argb);
  return {m.product[0][static_cast<std::size_t>(x.r)], m.product[1][static_cast<std::size_t>(x.g)],
          m.product[2][static_cast<std::size_t>(x.b)], m.product[3][static_cast<std::size_t>(x.a)]};
}

bool texture_and_diffuse(const GpuStageOperation& o) {
  const GpuStageArg texture{GpuStageSource::Texture}, diffuse{GpuStageSource::Diffuse};
  return (o.arg1 == texture && o.arg2 == diffuse) || (o.arg1 == diffuse && o.arg2 == texture);
}

std::optional<ModulatedTexture> modulated_texture(const RasterState& state, const StagePlan& plan, const Triangle& t,
                                                  const double (&dldx)[3], const double (&dldy)[3]) {
  if (t.perspective || !t.constant_diffuse || plan.count != 1 || !plan.samples[0]) return std::nullopt;
  const GpuStage& stage = state.stages[0];
  const bool alpha_modulated = stage.alpha.op == GpuStageOp::Modulate && texture_and_diffuse(stage.alpha);
  const bool alpha_selected =
      stage.alpha.op == GpuStageOp::SelectArg1 && stage.alpha.arg1 == GpuStageArg{GpuStageSource::Texture};
  if (stage.colour.op != GpuStageOp::Modulate || !texture_and_diffuse(stage.colour) ||
      !(alpha_modulated || alpha_selected))
    return std::nullopt;
  const PixelImage* image = state.textures[0].get();
  if (image == nullptr || image->width <= 0 || image->height <= 0) return std::nullopt;
  ModulatedTexture m;
  m.image = image;
  m.sampler = &state.samplers[0];
  m.minify = t.minify[0];
  m.u = kFirstCoordinate + 2 * plan.pair[0];
  m.v = m.u + 1;
  double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0;
  for (int i = 0; i < 3; ++i) {
    dudx += dldx[i] * t.value[m.u][i];
    dudy += dldy[i] * t.value[m.u][i];
    dvdx += dldx[i] * t.value[m.v][i];
    dvdy += dldy[i] * t.value[m.v][i];
  }
  constexpr double kExact = 1e-9;
  m.unit_steps = std::abs(dudx * image->width - 1) < kExact && std::abs(dvdy * image->height - 1) < kExact &&
                 std::abs(dudy * image->width) < kExact && std::abs(dvdx * image->height) < kExact;
  const Channels d = unpack(t.v[0]->diffuse);
  const std::int32_t factor[4] = {d.r, d.g, d.b, alpha_modulated ? d.a : -1};
  m.white = true;
  for (int c = 0; c < 4; ++c)
    for (std::int32_t x = 0; x < 256; ++x) {
      const std::int32_t p = factor[c] < 0 ? x : stage_channel(GpuStageOp::Modulate, x, factor[c]);
      m.product[static_cast<std::size_t>(c)][static_cast<std::size_t>(x)] = p;
      m.white = m.white && p == x;
    }
  return m;
}

// The pixels of a row inside all three edges: k from `first` to before `end` steps right
// of the row's left end. An edge function rises or falls by `step` a pixel.
struct Span {
  std::int64_t first = 0, end = 0;
};

Span inside_span(const std::int64_t (&e)[3], const std::int64_t (&bias)[3], const std::int64_t (&step)[3],
                 std::int64_t length) {
  Span span{0, length};
  for (int i = 0; i < 3; ++i) {
    const std::int64_t v = e[i] + bias[i];  // inside while v + k × step > 0
    if (step[i] == 0) {
      if (v <= 0) return {};
    } else if (step[i] > 0) {
      if (v <= 0) span.first = std::max(span.first, floor_div(-v, step[i]) + 1);
    } else {
      span.end = std::min(span.end, v > 0 ? ceil_div(v, -step[i]) : 0);
    }
  }
  return span;
}

// Whether the edge functions of a row stay below 2^53 in magnitude over its n pixels: then
// each is a double exactly, and so is every sum of a start and a multiple of the step, so
// they can be stepped in doubles and come out as the integers converted.
bool exact_in_doubles(const std::int64_t (&e)[3], const std::int64_t (&step)[3], std::int64_t n) {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  for (int i = 0; i < 3; ++i) {
    const std::int64_t start = e[i] < 0 ? -e[i] : e[i], per = step[i] < 0 ? -step[i] : step[i];
    if (start >= kExact || per >= kExact || (per != 0 && n >= (kExact - start) / per)) return false;
  }
  return true;
}

// The bilinear samples of the pixels of a span, each handed to put(k, sample): the texture
// coordinates from the edge functions as the one-pixel loop finds them, several pixels at a
// time, then the samples. `scratch` holds the coordinates.
template <typename Put>
[[gnu::always_inline]] inline void linear_samples(const Triangle& t, const ModulatedTexture& m,
                                                  const std::int64_t (&e)[3], const std::int64_t (&step)[3],
                                                  const Span& span, std::vector<std::int32_t>& scratch, Put put) {
  const std::int64_t n = span.end - span.first;
  if (n <= 0) return;
  CoordinateRow row;
  for (int i = 0; i < 3; ++i) {
    row.u[i] = t.scaled[m.u][i];
    row.v[i] = t.scaled[m.v][i];
    row.e[i] = e[i];
    row.step[i] = step[i];
  }
  row.width = m.image->width;
  row.height = m.image->height;
  const auto count = static_cast<std::size_t>(n);
  scratch.resize(4 * count);
  const SampleCoordinates c{scratch.data(), scratch.data() + count, scratch.data() + 2 * count,
                            scratch.data() + 3 * count};
  sample_coordinates(row, n, c);
  for (std::int64_t j = 0; j < n; ++j)
    put(span.first + j, sample_linear_at(*m.image, *m.sampler, c.x0[j], c.y0[j], c.wx[j], c.wy[j]));
}

void rasterise_triangle(PixelImage& target, const RasterState& state, const StagePlan& plan, const GpuVertex* a,
                        const GpuVertex* b, const GpuVertex* c, std::int32_t pairs) {
  for (const GpuVertex* v : {a, b, c})
    if (!std::isfinite(v->x) || !std::isfinite(v->y)) return;
  Triangle t{{a, b, c}};
  Point p[3] = {{snap(a->x), snap(a->y)}, {snap(b->x), snap(b->y)}, {snap(c->x), snap(c->y)}};
  std::int64_t area = edge(p[0], p[1], p[2].x, p[2].y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(p[1], p[2]);
    std::swap(t.v[1], t.v[2]);
    area = -area;
  }
  t.inv_area = 1.0 / static_cast<double>(area);
  t.perspective = !(t.v[0]->rhw == t.v[1]->rhw && t.v[1]->rhw == t.v[2]->rhw) &&
                  t.v[0]->rhw > 0 && t.v[1]->rhw > 0 && t.v[2]->rhw > 0;
  set_values(t);

  // Edge i is the one opposite vertex i; its function is vertex i's barycentric weight.
  const Point* from[3] = {&p[1], &p[2], &p[0]};
  const Point* to[3] = {&p[2], &p[0], &p[1]};
  std::int64_t bias[3], step_x[3];
  double dldx[3], dldy[3];
  for (int i = 0; i < 3; ++i) {
    bias[i] = top_left(*from[i], *to[i]) ? 1 : 0;
    step_x[i] = -(to[i]->y - from[i]->y) * kSubpixel;
    dldx[i] = static_cast<double>(step_x[i]) * t.inv_area;
    dldy[i] = static_cast<double>((to[i]->x - from[i]->x) * kSubpixel) * t.inv_area;
  }
  for (std::int32_t s = 0; s < kMaxTextureStages; ++s) {
    const PixelImage* image = state.textures[static_cast<std::size_t>(s)].get();
    if (image == nullptr || image->width <= 0 || image->height <= 0) continue;
    t.minify[static_cast<std::size_t>(s)] = texel_scale(t, dldx, dldy, s < pairs ? s : 0, *image) > 1.0;
  }

  const std::int64_t left = std::max<std::int64_t>({ceil_div(std::min({p[0].x, p[1].x, p[2].x}), kSubpixel),
                                                    state.viewport.left, 0});
  const std::int64_t right = std::min<std::int64_t>(
      {floor_div(std::max({p[0].x, p[1].x, p[2].x}), kSubpixel) + 1, state.viewport.right, target.width});
  const std::int64_t top = std::max<std::int64_t>({ceil_div(std::min({p[0].y, p[1].y, p[2].y}), kSubpixel),
                                                   state.viewport.top, 0});
  const std::int64_t bottom = std::min<std::int64_t>(
      {floor_div(std::max({p[0].y, p[1].y, p[2].y}), kSubpixel) + 1, state.viewport.bottom, target.height});
  if (left >= right || top >= bottom) return;

  const std::optional<ModulatedTexture> fast = modulated_texture(state, plan, t, dldx, dldy);
  const bool over = state.alpha_blend && state.source == GpuBlendFactor::SourceAlpha &&
                    state.destination == GpuBlendFactor::InverseSourceAlpha;
  std::vector<std::uint32_t> colours;  // a row's blended colours, before they go over the pixels
  std::vector<std::int32_t> coordinates;  // a row's bilinear texels and weights
  for (std::int64_t y = top; y < bottom; ++y) {
    std::int64_t e[3];
    for (int i = 0; i < 3; ++i) e[i] = edge(*from[i], *to[i], left * kSubpixel, y * kSubpixel);
    const Span span = inside_span(e, bias, step_x, right - left);
    for (int i = 0; i < 3; ++i) e[i] += span.first * step_x[i];
    std::uint32_t* row = target.pixels.data() + y * target.width + left;
    if (fast && fast->unit_steps && span.first < span.end) {
      // Within a few millionths of a texel centre every sampler reads that texel alone.
      const double e0 = static_cast<double>(e[0]), e1 = static_cast<double>(e[1]), e2 = static_cast<double>(e[2]);
      const double fx = (e0 * t.scaled[fast->u][0] + e1 * t.scaled[fast->u][1] + e2 * t.scaled[fast->u][2]) *
                            fast->image->width - 0.5;
      const double fy = (e0 * t.scaled[fast->v][0] + e1 * t.scaled[fast->v][1] + e2 * t.scaled[fast->v][2]) *
                            fast->image->height - 0.5;
      const std::int32_t tx = to_texel(fx + 0.5), ty = to_texel(fy + 0.5);
      if (std::abs(fx - tx) < 1e-6 && std::abs(fy - ty) < 1e-6) {
        const auto walk = [&](auto put) {
          for (std::int64_t k = span.first; k < span.end; ++k) {
            const Channels x =
                unpack(texel(*fast->image, *fast->sampler, static_cast<std::int32_t>(tx + (k - span.first)), ty));
            const Channels colour{fast->product[0][static_cast<std::size_t>(x.r)],
                                  fast->product[1][static_cast<std::size_t>(x.g)],
                                  fast->product[2][static_cast<std::size_t>(x.b)],
                                  fast->product[3][static_cast<std::size_t>(x.a)]};
            row[k] = put(colour, row[k]);
          }
        };
        const std::int64_t n = span.end - span.first;
        if (over && fast->white && ty >= 0 && ty < fast->image->height && tx >= 0 &&
            tx + n <= fast->image->width) {
          // A white diffuse leaves each texel as it is: the texels of the row go over the
          // pixels straight from the image, an opaque one replacing the pixel.
          const std::uint32_t* source = fast->image->pixels.data() + std::int64_t{ty} * fast->image->width + tx;
          blend_over_row(source, row + span.first, n);
        } else if (over) {
          walk([](const Channels& colour, std::uint32_t d) { return blend_over(colour, d); });
        } else {
          walk([&](const Channels& colour, std::uint32_t d) { return blend(state, colour, d); });
        }
        continue;
      }
    }
    if (fast) {
      // The filter is the same for the whole triangle: bilinear samples are taken in the loop.
      const bool linear = (fast->minify ? fast->sampler->minification : fast->sampler->magnification) !=
                          GpuFilter::Point;
      if (linear && exact_in_doubles(e, step_x, span.end - span.first)) {
        if (over) {
          // The row's colours first (a white diffuse leaves each sample as it is), then all
          // of them over the pixels.
          if (span.end <= span.first) continue;
          colours.resize(static_cast<std::size_t>(span.end - span.first));
          std::uint32_t* colour = colours.data() - span.first;
          if (fast->white) {
            linear_samples(t, *fast, e, step_x, span, coordinates,
                           [&](std::int64_t k, std::uint32_t sample) { colour[k] = sample; });
          } else {
            linear_samples(t, *fast, e, step_x, span, coordinates, [&](std::int64_t k, std::uint32_t sample) {
              colour[k] = pack(modulated(*fast, sample));
            });
          }
          blend_over_row(colours.data(), row + span.first, span.end - span.first);
          continue;
        }
        linear_samples(t, *fast, e, step_x, span, coordinates, [&](std::int64_t k, std::uint32_t sample) {
          row[k] = blend(state, modulated(*fast, sample), row[k]);
        });
        continue;
      }
      for (std::int64_t k = span.first; k < span.end; ++k) {
        const double e0 = static_cast<double>(e[0]), e1 = static_cast<double>(e[1]), e2 = static_cast<double>(e[2]);
        const double u = e0 * t.scaled[fast->u][0] + e1 * t.scaled[fast->u][1] + e2 * t.scaled[fast->u][2];
        const double v = e0 * t.scaled[fast->v][0] + e1 * t.scaled[fast->v][1] + e2 * t.scaled[fast->v][2];
        const Channels x = unpack(linear ? sample_linear(*fast->image, *fast->sampler, u, v)
                                         : sample(fast->image, *fast->sampler, fast->minify, u, v));
        const Channels colour{fast->product[0][static_cast<std::size_t>(x.r)], fast->product[1][static_cast<std::size_t>(x.g)],
                              fast->product[2][static_cast<std::size_t>(x.b)], fast->product[3][static_cast<std::size_t>(x.a)]};
        row[k] = over ? blend_over(colour, row[k]) : blend(state, colour, row[k]);
        for (int i = 0; i < 3; ++i) e[i] += step_x[i];
      }
      continue;
    }
    for (std::int64_t k = span.first; k < span.end; ++k) {
      row[k] = blend(state, run_stages(state, plan, t, interpolate(t, e)), row[k]);
      for (int i = 0; i < 3; ++i) e[i] += step_x[i];
    }
  }
}

}  // namespace

void fill_rect(PixelImage& target, const GpuRect& rect, std::uint32_t argb) {
  const std::int32_t left = std::max(rect.left, 0), right = std::min(rect.right, target.width);
  const std::int32_t top = std::max(rect.top, 0), bottom = std::min(rect.bottom, target.height);
  for (std::int32_t y = top; y < bottom; ++y)
    for (std::int32_t x = left; x < right; ++x)
      target.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.width) + static_cast<std::size_t>(x)] = argb;
}

void rasterise_strip(PixelImage& target, const RasterState& state, std::span<const GpuVertex> vertices,
                     std::int32_t coordinate_pairs) {
  const std::int32_t pairs = std::clamp(coordinate_pairs, 1, 2);
  const StagePlan plan = plan_stages(state, pairs);
  for (std::size_t i = 2; i < vertices.size(); ++i)
    rasterise_triangle(target, state, plan, &vertices[i - 2], &vertices[i - 1], &vertices[i], pairs);
}

}  // namespace kobu::platform

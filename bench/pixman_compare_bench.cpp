// Frame operations on 640 × 480 32-bit frames beside the nearest pixman operation on the
// same pixels; memcpy of the frame's bytes is the yardstick. Every benchmark, ours or
// pixman's, writes all 640 × 480 destination pixels once per iteration; rates are in
// megapixels per second. Names read "operation/ours" ("ours_mmx" for the parallel
// arithmetic) and "operation/pixman_OP".
//
// A pixman image here is laid over a frame's own pixels. pixman reads rows top-down and
// frames store theirs bottom-up, so the image is the frame upside down: the same pixels and
// bytes, which is all a rate needs. pixman's colours are premultiplied and ours are not, so
// the results differ; the work per pixel is what is compared.
#include <pixman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/frame_bench_support.h"
#include "gfx/blending_copies.h"
#include "gfx/effect_copies.h"
#include "gfx/pixel_drawing.h"
#include "gfx/pixel_stores.h"
#include "gfx/plain_copies.h"
#include "gfx/rotated_copies.h"
#include "gfx/scaled_copies.h"
#include "gfx/smooth_scaled_copies.h"
#include "gfx/triangle_copies.h"
#include "screen/sprite_blend_modes.h"

namespace {

namespace gfx = kobu::gfx;
using kobu::bench::Frames;
using kobu::bench::kHeight;
using kobu::bench::kWidth;
using kobu::bench::patterned_frame;
using kobu::bench::rate;
using State = benchmark::State;

struct ImageUnref {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageUnref>;

// The pixman image over a frame's pixels: a8 for an 8-bit frame (a mask), a8r8g8b8 for an
// alpha frame, x8r8g8b8 for any other 32-bit frame.
Image image_of(gfx::Frame& frame) {
  const pixman_format_code_t format = frame.bits_per_pixel == 8 ? PIXMAN_a8
                                      : frame.has_alpha         ? PIXMAN_a8r8g8b8
                                                                : PIXMAN_x8r8g8b8;
  return Image(pixman_image_create_bits(format, frame.width, frame.height,
                                        reinterpret_cast<std::uint32_t*>(frame.pixels),
                                        frame.width * gfx::bytes_per_pixel(frame)));
}

// A solid image of colour 0xAARRGGBB: a fill colour, or with white a constant mask.
Image solid(std::uint32_t colour) {
  const auto wide = [&](int shift) { return static_cast<std::uint16_t>(gfx::channel(colour, shift) * 257); };
  const pixman_color_t c{wide(16), wide(8), wide(0), wide(24)};
  return Image(pixman_image_create_solid_fill(&c));
}
Image constant_mask(std::uint32_t alpha) { return solid((alpha << 24) | 0x00FFFFFF); }

// Our operation `draw`, writing `dest`, once per iteration.
template <typename Draw>
void ours(State& state, const gfx::Frame& dest, Draw draw) {
  for (auto _ : state) {
    draw();
    benchmark::DoNotOptimize(dest.pixels);
    benchmark::ClobberMemory();
  }
  rate(state);
}

// One pixman composite of the whole frame per iteration.
void composite(State& state, pixman_op_t op, const Image& source, const Image& mask, const Image& dest) {
  for (auto _ : state) {
    pixman_image_composite32(op, source.get(), mask.get(), dest.get(), 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  rate(state);
}
void composite(State& state, pixman_op_t op, const Image& source, const Image& dest) {
  composite(state, op, source, Image(), dest);
}

// Half the frame, in 32 × 32 tiles like a chequerboard, set to the green key that keyed
// copies skip.
void paint_key(gfx::Frame& frame) {
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (((x / 32) + (y / 32)) % 2 == 0) gfx::store32(gfx::pixel_address(frame, x, y), 0x0000FF00);
}

// The key as pixman sees it: an a1 mask, 1 where the frame's pixel is not the key.
Image key_mask(const gfx::Frame& frame) {
  Image mask(pixman_image_create_bits(PIXMAN_a1, kWidth, kHeight, nullptr, 0));
  auto* words = pixman_image_get_data(mask.get());
  const int stride = pixman_image_get_stride(mask.get()) / 4;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // The image's row y is the frame's stored row y (see the note at the top).
      const std::uint8_t* p = frame.pixels + (std::size_t(y) * kWidth + x) * 4;
      if (!gfx::is_green_key(gfx::load32(p))) words[y * stride + x / 32] |= std::uint32_t{1} << (x % 32);
    }
  return mask;
}

// Three patterned 32-bit frames: two sources and a destination, and the 8-bit frame a
// masked mix or a displacement reads.
struct ThreeFrames : Frames {
  std::unique_ptr<gfx::Frame> second, bytes = patterned_frame(8, 0);
  explicit ThreeFrames(int mode) : Frames(mode, mode), second(patterned_frame(32, mode)) {}
};

// ---- Plain copies ----

void copy_ours(State& s) {
  Frames f(0, 0);
  ours(s, *f.dest, [&] { gfx::copy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight); });
}
void copy_pixman(State& s) {
  Frames f(0, 0);
  composite(s, PIXMAN_OP_SRC, image_of(*f.source), image_of(*f.dest));
}

// A frame without alpha into an alpha frame: each colour stored with alpha 255.
void copy_into_alpha_ours(State& s) {
  Frames f(0, 2);
  ours(s, *f.dest, [&] { gfx::copy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight); });
}
void copy_into_alpha_pixman(State& s) {
  Frames f(0, 2);
  composite(s, PIXMAN_OP_SRC, image_of(*f.source), image_of(*f.dest));
}

void ccopy_keyed_ours(State& s) {
  Frames f(0, 0);
  paint_key(*f.source);
  ours(s, *f.dest, [&] { gfx::ccopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight); });
}
void ccopy_keyed_pixman(State& s) {
  Frames f(0, 0);
  paint_key(*f.source);
  composite(s, PIXMAN_OP_OVER, image_of(*f.source), key_mask(*f.source), image_of(*f.dest));
}

void ccopy_alpha_over_ours(State& s) {
  Frames f(2, 2);
  ours(s, *f.dest, [&] { gfx::ccopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight); });
}
void ccopy_alpha_over_pixman(State& s) {
  Frames f(2, 2);
  composite(s, PIXMAN_OP_OVER, image_of(*f.source), image_of(*f.dest));
}

void ccopy_alpha_opaque_ours(State& s) {
  Frames f(2, 0);
  ours(s, *f.dest, [&] { gfx::ccopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight); });
}
void ccopy_alpha_opaque_pixman(State& s) {
  Frames f(2, 0);
  composite(s, PIXMAN_OP_OVER, image_of(*f.source), image_of(*f.dest));
}

// pixman has no inversion; a copy moves the same bytes.
void ncopy_ours(State& s) {
  Frames f(0, 0);
  ours(s, *f.dest, [&] { gfx::ncopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight); });
}
void ncopy_pixman(State& s) { copy_pixman(s); }

// The tint mixes every channel with one weight: pixman's copy through a constant mask
// does one multiplication per channel too.
void gcopy_ours(State& s) {
  Frames f(0, 0);
  ours(s, *f.dest, [&] { gfx::gcopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight, 0x80336699); });
}
void gcopy_pixman(State& s) {
  Frames f(0, 0);
  composite(s, PIXMAN_OP_SRC, image_of(*f.source), constant_mask(0x80), image_of(*f.dest));
}

// ---- Alpha copies ----
// A mix of two pictures by a ratio is pixman's OVER through a constant mask, in place: it
// reads the source and the destination and writes the destination, as ours does.

template <int SourceMode, int DestMode>
void blendcopy_ours(State& s) {
  Frames f(SourceMode, DestMode);
  ours(s, *f.dest, [&] { gfx::blendcopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight, 96); });
}
template <int SourceMode, int DestMode>
void blendcopy_pixman(State& s) {
  Frames f(SourceMode, DestMode);
  composite(s, PIXMAN_OP_OVER, image_of(*f.source), constant_mask(96), image_of(*f.dest));
}

// Three frames: ours reads both sources and writes the destination; pixman blends the
// second source into a destination that stands for the first, the same three streams.
template <int Mode, bool UseMmx>
void acopy_ours(State& s) {
  ThreeFrames f(Mode);
  ours(s, *f.dest, [&] {
    gfx::acopy(f.ctx, *f.source, 0, 0, *f.second, 0, 0, *f.dest, 0, 0, kWidth, kHeight, 96, UseMmx);
  });
}
template <int Mode>
void acopy_pixman(State& s) {
  ThreeFrames f(Mode);
  composite(s, PIXMAN_OP_OVER, image_of(*f.second), constant_mask(96), image_of(*f.dest));
}

// The mask byte drives the weight (base 0, offset 0, gain 1: the weight is the byte).
template <bool UseMmx>
void acmcopy_ours(State& s) {
  ThreeFrames f(0);
  ours(s, *f.dest, [&] {
    gfx::acmcopy(f.ctx, *f.source, 0, 0, *f.second, 0, 0, f.bytes.get(), 0, 0, *f.dest, 0, 0, kWidth, kHeight, 0,
                 0, 1, UseMmx);
  });
}
void acmcopy_pixman(State& s) {
  ThreeFrames f(0);
  composite(s, PIXMAN_OP_OVER, image_of(*f.source), image_of(*f.bytes), image_of(*f.dest));
}

// The dodge of a picture by an alpha layer, mixed into the destination by a ratio. pixman
// has the dodge itself (through its general combiners) and the plain mix by a ratio; both
// dodge the destination in place, so they read one picture fewer than ours.
struct DodgeFrames : Frames {
  std::unique_ptr<gfx::Frame> layer = patterned_frame(32, 2);
  gfx::ReciprocalTable reciprocal;
  DodgeFrames() : Frames(0, 0) {}
};
void pscopydiv_ours(State& s) {
  DodgeFrames f;
  ours(s, *f.dest, [&] {
    gfx::pscopydiv(f.ctx, f.reciprocal, *f.source, 0, 0, *f.layer, 0, 0, *f.dest, 0, 0, kWidth, kHeight, 200);
  });
}
void pscopydiv_pixman_dodge(State& s) {
  DodgeFrames f;
  composite(s, PIXMAN_OP_COLOR_DODGE, image_of(*f.layer), constant_mask(200), image_of(*f.dest));
}
void pscopydiv_pixman_over(State& s) {
  DodgeFrames f;
  composite(s, PIXMAN_OP_OVER, image_of(*f.layer), constant_mask(200), image_of(*f.dest));
}

// ---- Effect copies: pixman has none; the nearest is the copy of the same pixels ----

template <int Mode>
void mozcopy_ours(State& s) {
  Frames f(0, 0);
  ours(s, *f.dest, [&] { gfx::mozcopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight, 8, Mode); });
}

// The flip and triangle mosaics store every pixel by the point store, which mixes by the
// source's alpha: pixman's OVER of a plain picture mixes every pixel too.
void mosaic_pixman_over(State& s) {
  Frames f(2, 0);
  composite(s, PIXMAN_OP_OVER, image_of(*f.source), image_of(*f.dest));
}

void modcopy_ours(State& s) {
  ThreeFrames f(0);
  ours(s, *f.dest, [&] {
    gfx::modcopy(f.ctx, *f.source, 0, 0, *f.bytes, 0, 0, *f.dest, 0, 0, kWidth, kHeight, 32);
  });
}

// Index to colour through a table: pixman's indexed (c8) format is the same lookup. The
// entries carry alpha 255, so none names a frame.
struct IndexedFrames : Frames {
  std::unique_ptr<gfx::Frame> indices = patterned_frame(8, 0);
  gfx::ConversionTable table{};
  std::unique_ptr<pixman_indexed_t> palette = std::make_unique<pixman_indexed_t>();
  IndexedFrames() : Frames(0, 0) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      const std::uint32_t colour = 0xFF000000 | ((i * 0x00010307u) & 0x00FFFFFF);
      table[i] = static_cast<std::int32_t>(colour);
      palette->rgba[i] = colour;
    }
  }
};
void cnvcopy_ours(State& s) {
  IndexedFrames f;
  ours(s, *f.dest, [&] { gfx::cnvcopy(f.ctx, *f.indices, 0, 0, *f.dest, 0, 0, kWidth, kHeight, f.table, {}); });
}
void cnvcopy_pixman(State& s) {
  IndexedFrames f;
  Image indexed(pixman_image_create_bits(PIXMAN_c8, kWidth, kHeight,
                                         reinterpret_cast<std::uint32_t*>(f.indices->pixels), kWidth));
  pixman_image_set_indexed(indexed.get(), f.palette.get());
  composite(s, PIXMAN_OP_SRC, indexed, image_of(*f.dest));
}

// ---- Fills ----

void full_ours(State& s) {
  Frames f(0, 0);
  ours(s, *f.dest, [&] { gfx::full(f.ctx, *f.dest, 0, 0, kWidth, kHeight, 0x00336699); });
}
void full_pixman_fill(State& s) {
  Frames f(0, 0);
  for (auto _ : s) {
    pixman_fill(reinterpret_cast<std::uint32_t*>(f.dest->pixels), kWidth, 32, 0, 0, kWidth, kHeight, 0x00336699);
    benchmark::ClobberMemory();
  }
  rate(s);
}
void full_pixman_src(State& s) {
  Frames f(0, 0);
  composite(s, PIXMAN_OP_SRC, solid(0xFF336699), image_of(*f.dest));
}

template <int Mode>
void fulla_ours(State& s) {
  Frames f(0, Mode);
  ours(s, *f.dest, [&] { gfx::fulla(f.ctx, *f.dest, 0, 0, kWidth, kHeight, 0x80336699); });
}
template <int Mode>
void fulla_pixman(State& s) {
  Frames f(0, Mode);
  composite(s, PIXMAN_OP_OVER, solid(0x80336699), image_of(*f.dest));
}

// ---- Additive and other sprite mixes: pixman's ADD (and HARD_LIGHT) through a constant
// mask, the sprite's strength ----

template <int SpriteMode>
void blend_additive_ours(State& s) {
  Frames f(SpriteMode, 0);
  const gfx::CopyRect r{0, 0, 0, 0, kWidth, kHeight};
  ours(s, *f.dest, [&] { kobu::screen::blend_additive(*f.source, *f.dest, r, 128, *f.ctx.kernels); });
}
template <int SpriteMode>
void blend_additive_pixman(State& s) {
  Frames f(SpriteMode, 0);
  composite(s, PIXMAN_OP_ADD, image_of(*f.source), constant_mask(128), image_of(*f.dest));
}

void blend_hard_light_ours(State& s) {
  Frames f(2, 0);
  const gfx::CopyRect r{0, 0, 0, 0, kWidth, kHeight};
  ours(s, *f.dest, [&] { kobu::screen::blend_hard_light(*f.source, *f.dest, r, 128, *f.ctx.kernels); });
}
void blend_hard_light_pixman(State& s) {
  Frames f(2, 0);
  composite(s, PIXMAN_OP_HARD_LIGHT, image_of(*f.source), constant_mask(128), image_of(*f.dest));
}

// ---- Geometric copies: pixman with the same map from destination to source points ----

// u = a x + b y + c, v = d x + e y + f: where destination point (x, y) reads the source.
struct Affine {
  double a, b, c, d, e, f;
};

// A scale of the frame onto itself (with a shift), or a turn by `angle` about the centre.
Affine scaled(double scale, double shift_x = 0, double shift_y = 0) { return {scale, 0, shift_x, 0, scale, shift_y}; }
Affine turned(double angle, double scale) {
  const double cx = kWidth / 2.0, cy = kHeight / 2.0;
  const double a = scale * std::cos(angle), b = -scale * std::sin(angle);
  return {a, b, cx - a * cx - b * cy, -b, a, cy + b * cx - a * cy};
}

void set_map(const Image& image, const Affine& m, pixman_filter_t filter) {
  const auto fixed = [](double v) { return pixman_double_to_fixed(v); };
  const pixman_transform_t t{{{fixed(m.a), fixed(m.b), fixed(m.c)},
                              {fixed(m.d), fixed(m.e), fixed(m.f)},
                              {0, 0, pixman_fixed_1}}};
  pixman_image_set_transform(image.get(), &t);
  pixman_image_set_filter(image.get(), filter, nullptr, 0);
}

// pixman's own box filter for a reduction, the nearest to an area average.
void set_box_filter(const Image& image, double scale) {
  int count = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
  pixman_image_set_filter(image.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
  std::free(params);
}

// A source `scale` times the destination's size, drawn onto the whole destination.
struct ScaledFrames : Frames {
  double scale;
  std::unique_ptr<gfx::Frame> picture;
  explicit ScaledFrames(double scale, int mode = 0)
      : Frames(mode, 0),
        scale(scale),
        picture(patterned_frame(32, mode, int(kWidth * scale), int(kHeight * scale))) {}
  Image mapped(pixman_filter_t filter) const {
    Image image = image_of(*picture);
    set_map(image, scaled(scale), filter);
    return image;
  }
};

// The block mosaics fill each 8 × 8 block with one colour: pixman's nearest enlargement of
// a picture an eighth of the size writes the same blocks.
void mosaic_pixman_blocks(State& s) {
  ScaledFrames f(1.0 / 8);
  composite(s, PIXMAN_OP_SRC, f.mapped(PIXMAN_FILTER_NEAREST), image_of(*f.dest));
}

// Enlarged 1.6 times (400 × 300 onto 640 × 480), and reduced 1.6 times (1024 × 768).
constexpr double kEnlarge = 0.625, kReduce = 1.6;

void zcopy_ours(State& s) {
  ScaledFrames f(kEnlarge);
  ours(s, *f.dest, [&] {
    gfx::zcopy(f.ctx, *f.picture, 0, 0, f.picture->width, f.picture->height, *f.dest, 0, 0, kWidth, kHeight);
  });
}
void zcopy_pixman(State& s) {
  ScaledFrames f(kEnlarge);
  composite(s, PIXMAN_OP_SRC, f.mapped(PIXMAN_FILTER_NEAREST), image_of(*f.dest));
}

void zcopy_alpha_ours(State& s) {
  ScaledFrames f(kEnlarge, 2);
  ours(s, *f.dest, [&] {
    gfx::zcopy_alpha(f.ctx, *f.picture, 0, 0, f.picture->width, f.picture->height, *f.dest, 0, 0, kWidth,
                     kHeight, 128);
  });
}
void zcopy_alpha_pixman(State& s) {
  ScaledFrames f(kEnlarge, 2);
  composite(s, PIXMAN_OP_OVER, f.mapped(PIXMAN_FILTER_NEAREST), constant_mask(128), image_of(*f.dest));
}

template <int Scale>
void hzcopy_ours(State& s) {
  ScaledFrames f(Scale == 0 ? kEnlarge : kReduce);
  ours(s, *f.dest, [&] {
    gfx::hzcopy(f.ctx, *f.picture, 0, 0, f.picture->width, f.picture->height, *f.dest, 0, 0, kWidth, kHeight);
  });
}
void hzcopy_enlarge_pixman(State& s) {
  ScaledFrames f(kEnlarge);
  composite(s, PIXMAN_OP_SRC, f.mapped(PIXMAN_FILTER_BILINEAR), image_of(*f.dest));
}
void hzcopy_reduce_pixman_bilinear(State& s) {
  ScaledFrames f(kReduce);
  composite(s, PIXMAN_OP_SRC, f.mapped(PIXMAN_FILTER_BILINEAR), image_of(*f.dest));
}
void hzcopy_reduce_pixman_box(State& s) {
  ScaledFrames f(kReduce);
  const Image source = f.mapped(PIXMAN_FILTER_BILINEAR);
  set_box_filter(source, kReduce);
  composite(s, PIXMAN_OP_SRC, source, image_of(*f.dest));
}

// From a corner between pixels; the source is one pixel larger each way, so that all
// 640 × 480 points have their four neighbours.
struct CornerFrames : Frames {
  std::unique_ptr<gfx::Frame> picture = patterned_frame(32, 0, kWidth + 1, kHeight + 1);
  CornerFrames() : Frames(0, 0) {}
};
void hqcopy_ours(State& s) {
  CornerFrames f;
  ours(s, *f.dest, [&] { gfx::hqcopy(f.ctx, *f.picture, 0.25f, 0.5f, *f.dest, 0, 0, kWidth, kHeight, 2.0f); });
}
void hqcopy_pixman(State& s) {
  CornerFrames f;
  const Image source = image_of(*f.picture);
  set_map(source, scaled(1, 0.25, 0.5), PIXMAN_FILTER_BILINEAR);
  composite(s, PIXMAN_OP_SRC, source, image_of(*f.dest));
}

// The bound of hqcopy's formula: its fifteen table look-ups a pixel (four weighted curves
// for each of three channels, the curve back) over the same frames, with the tables built
// as hqcopy builds them and nothing else: no edges, no clipping.
void hqcopy_bound(State& s) {
  CornerFrames f;
  constexpr float fx = 0.25f, fy = 0.5f, gamma = 2.0f;
  std::array<std::int32_t, 256> t00{}, t10{}, t01{}, t11{};
  std::array<std::uint8_t, 256> back{};
  for (std::size_t i = 0; i < 256; ++i) {
    const double unit = static_cast<double>(i) / 255.0;
    const float l = 255.0f * static_cast<float>(std::pow(unit, static_cast<double>(gamma)));
    t00[i] = static_cast<std::int32_t>(l * (1 - fx) * (1 - fy));
    t10[i] = static_cast<std::int32_t>((1 - fy) * fx * l);
    t01[i] = static_cast<std::int32_t>(fy * l * (1 - fx));
    t11[i] = static_cast<std::int32_t>(fy * fx * l);
    back[i] = static_cast<std::uint8_t>(std::clamp(255.0 * std::pow(unit, 1.0 / gamma), 0.0, 255.0));
  }
  benchmark::DoNotOptimize(t00.data());
  benchmark::DoNotOptimize(back.data());
  const gfx::Frame& src = *f.picture;
  gfx::Frame& dst = *f.dest;
  ours(s, dst, [&] {
    for (std::int32_t y = 0; y < kHeight; ++y) {
      const std::uint8_t* top = gfx::pixel_address(src, 0, y);
      const std::uint8_t* bottom = gfx::pixel_address(src, 0, y + 1);
      std::uint8_t* d = gfx::pixel_address(dst, 0, y);
      for (std::int32_t x = 0; x < kWidth; ++x, d += 4) {
        std::uint32_t p00, p10, p01, p11;
        std::memcpy(&p00, top + 4 * x, 4);
        std::memcpy(&p10, top + 4 * x + 4, 4);
        std::memcpy(&p01, bottom + 4 * x, 4);
        std::memcpy(&p11, bottom + 4 * x + 4, 4);
        std::uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          const std::int32_t sum = t00[(p00 >> shift) & 255] + t10[(p10 >> shift) & 255] +
                                   t01[(p01 >> shift) & 255] + t11[(p11 >> shift) & 255];
          out |= std::uint32_t{back[static_cast<std::size_t>(std::clamp(sum, 0, 255))]} << shift;
        }
        std::memcpy(d, &out, 4);
      }
    }
  });
}

// The bound of the flip and triangle mosaics' stores: the point store of every pixel (the
// row loop both use) from a source row that is already in order, with no reordering.
void mosaic_store_bound(State& s) {
  Frames f(2, 0);
  ours(s, *f.dest, [&] {
    for (std::int32_t y = 0; y < kHeight; ++y)
      f.ctx.kernels->put_pixels(gfx::pixel_address(*f.dest, 0, y), gfx::pixel_address(*f.source, 0, y), kWidth);
  });
}

// Turned by 0.5 radians about the centre; the corners of the destination read outside
// the source, 0 for both.
void copyrot_ours(State& s) {
  Frames f(0, 0);
  ours(s, *f.dest, [&] {
    gfx::copyrot(f.ctx, *f.source, 0, 0, kWidth, kHeight, *f.dest, 0, 0, kWidth, kHeight, 0.5f);
  });
}
void copyrot_pixman(State& s) {
  Frames f(0, 0);
  const Image source = image_of(*f.source);
  set_map(source, turned(0.5, 1), PIXMAN_FILTER_BILINEAR);
  composite(s, PIXMAN_OP_SRC, source, image_of(*f.dest));
}

// Two triangles covering the destination, mapped from the source turned by 30 degrees
// and scaled by 0.65 about the centre: every point reads inside the source.
constexpr double kTurn = 0.5235987755982988, kTurnScale = 0.65;
template <typename Triangle>
void two_triangles(Triangle triangle) {
  const Affine m = turned(kTurn, kTurnScale);
  const auto u = [&](float x, float y) { return static_cast<float>(m.a * x + m.b * y + m.c); };
  const auto v = [&](float x, float y) { return static_cast<float>(m.d * x + m.e * y + m.f); };
  const float w = kWidth, h = kHeight;
  triangle(u(0, 0), v(0, 0), u(w, 0), v(w, 0), u(w, h), v(w, h), 0.0f, 0.0f, w, 0.0f, w, h);
  triangle(u(0, 0), v(0, 0), u(w, h), v(w, h), u(0, h), v(0, h), 0.0f, 0.0f, w, h, 0.0f, h);
}
void copytrans_ours(State& s) {
  Frames f(0, 0);
  ours(s, *f.dest, [&] {
    two_triangles([&](float tx1, float ty1, float tx2, float ty2, float tx3, float ty3, float x1, float y1, float x2,
                      float y2, float x3, float y3) {
      gfx::copytrans(f.ctx, *f.source, tx1, ty1, tx2, ty2, tx3, ty3, *f.dest, x1, y1, x2, y2, x3, y3);
    });
  });
}
void copytrans_pixman(State& s) {
  Frames f(0, 0);
  const Image source = image_of(*f.source);
  set_map(source, turned(kTurn, kTurnScale), PIXMAN_FILTER_NEAREST);
  composite(s, PIXMAN_OP_SRC, source, image_of(*f.dest));
}
void copytrans_add_ours(State& s) {
  Frames f(2, 0);
  ours(s, *f.dest, [&] {
    two_triangles([&](float tx1, float ty1, float tx2, float ty2, float tx3, float ty3, float x1, float y1, float x2,
                      float y2, float x3, float y3) {
      gfx::copytrans_add(f.ctx, *f.source, tx1, ty1, tx2, ty2, tx3, ty3, *f.dest, x1, y1, x2, y2, x3, y3, 128);
    });
  });
}
void copytrans_add_pixman(State& s) {
  Frames f(2, 0);
  const Image source = image_of(*f.source);
  set_map(source, turned(kTurn, kTurnScale), PIXMAN_FILTER_NEAREST);
  composite(s, PIXMAN_OP_ADD, source, constant_mask(128), image_of(*f.dest));
}

using Run = void (*)(State&);
struct Case {
  const char* name;
  Run run;
};
constexpr Case kCases[] = {
    {"memcpy", kobu::bench::memcpy_frame},
    {"copy/ours", copy_ours},
    {"copy/pixman_SRC", copy_pixman},
    {"copy_into_alpha/ours", copy_into_alpha_ours},
    {"copy_into_alpha/pixman_SRC", copy_into_alpha_pixman},
    {"ccopy_keyed/ours", ccopy_keyed_ours},
    {"ccopy_keyed/pixman_OVER_a1", ccopy_keyed_pixman},
    {"ccopy_alpha_over/ours", ccopy_alpha_over_ours},
    {"ccopy_alpha_over/pixman_OVER", ccopy_alpha_over_pixman},
    {"ccopy_alpha_opaque/ours", ccopy_alpha_opaque_ours},
    {"ccopy_alpha_opaque/pixman_OVER", ccopy_alpha_opaque_pixman},
    {"ncopy/ours", ncopy_ours},
    {"ncopy/pixman_SRC", ncopy_pixman},
    {"gcopy/ours", gcopy_ours},
    {"gcopy/pixman_SRC_solid_mask", gcopy_pixman},
    {"blendcopy_plain/ours", blendcopy_ours<0, 0>},
    {"blendcopy_plain/pixman_OVER_solid_mask", blendcopy_pixman<0, 0>},
    {"blendcopy_alpha/ours", blendcopy_ours<2, 2>},
    {"blendcopy_alpha/pixman_OVER_solid_mask", blendcopy_pixman<2, 2>},
    {"blendcopy_alpha_opaque/ours", blendcopy_ours<2, 0>},
    {"blendcopy_alpha_opaque/pixman_OVER_solid_mask", blendcopy_pixman<2, 0>},
    {"acopy/ours", acopy_ours<0, false>},
    {"acopy/ours_mmx", acopy_ours<0, true>},
    {"acopy/pixman_OVER_solid_mask", acopy_pixman<0>},
    {"acopy_crossfade/ours", acopy_ours<2, false>},
    {"acopy_crossfade/pixman_OVER_solid_mask", acopy_pixman<2>},
    {"acmcopy/ours", acmcopy_ours<false>},
    {"acmcopy/ours_mmx", acmcopy_ours<true>},
    {"acmcopy/pixman_OVER_a8_mask", acmcopy_pixman},
    {"pscopydiv/ours", pscopydiv_ours},
    {"pscopydiv/pixman_COLOR_DODGE_solid_mask", pscopydiv_pixman_dodge},
    {"pscopydiv/pixman_OVER_solid_mask", pscopydiv_pixman_over},
    {"mozcopy_flip/ours", mozcopy_ours<0>},
    {"mozcopy_flip/pixman_OVER", mosaic_pixman_over},
    {"mozcopy_flip/bound_point_store", mosaic_store_bound},
    {"mozcopy_centre/ours", mozcopy_ours<1>},
    {"mozcopy_centre/pixman_SRC_nearest_8x", mosaic_pixman_blocks},
    {"mozcopy_triangles/ours", mozcopy_ours<2>},
    {"mozcopy_triangles/pixman_OVER", mosaic_pixman_over},
    {"mozcopy_triangles/bound_point_store", mosaic_store_bound},
    {"mozcopy_average/ours", mozcopy_ours<3>},
    {"mozcopy_average/pixman_SRC_nearest_8x", mosaic_pixman_blocks},
    {"modcopy/ours", modcopy_ours},
    {"effect_copies/pixman_SRC", copy_pixman},
    {"cnvcopy/ours", cnvcopy_ours},
    {"cnvcopy/pixman_SRC_c8", cnvcopy_pixman},
    {"full/ours", full_ours},
    {"full/pixman_fill", full_pixman_fill},
    {"full/pixman_SRC_solid", full_pixman_src},
    {"fulla_plain/ours", fulla_ours<0>},
    {"fulla_plain/pixman_OVER_solid", fulla_pixman<0>},
    {"fulla_alpha/ours", fulla_ours<2>},
    {"fulla_alpha/pixman_OVER_solid", fulla_pixman<2>},
    {"blend_additive_alpha/ours", blend_additive_ours<2>},
    {"blend_additive_alpha/pixman_ADD_solid_mask", blend_additive_pixman<2>},
    {"blend_additive_plain/ours", blend_additive_ours<0>},
    {"blend_additive_plain/pixman_ADD_solid_mask", blend_additive_pixman<0>},
    {"blend_hard_light/ours", blend_hard_light_ours},
    {"blend_hard_light/pixman_HARD_LIGHT_solid_mask", blend_hard_light_pixman},
    {"zcopy/ours", zcopy_ours},
    {"zcopy/pixman_SRC_nearest", zcopy_pixman},
    {"zcopy_alpha/ours", zcopy_alpha_ours},
    {"zcopy_alpha/pixman_OVER_solid_mask_nearest", zcopy_alpha_pixman},
    {"hzcopy_enlarge/ours", hzcopy_ours<0>},
    {"hzcopy_enlarge/pixman_SRC_bilinear", hzcopy_enlarge_pixman},
    {"hzcopy_reduce/ours", hzcopy_ours<1>},
    {"hzcopy_reduce/pixman_SRC_bilinear", hzcopy_reduce_pixman_bilinear},
    {"hzcopy_reduce/pixman_SRC_box", hzcopy_reduce_pixman_box},
    {"hqcopy/ours", hqcopy_ours},
    {"hqcopy/pixman_SRC_bilinear", hqcopy_pixman},
    {"hqcopy/bound_table_lookups", hqcopy_bound},
    {"copyrot/ours", copyrot_ours},
    {"copyrot/pixman_SRC_bilinear", copyrot_pixman},
    {"copytrans/ours", copytrans_ours},
    {"copytrans/pixman_SRC_nearest", copytrans_pixman},
    {"copytrans_add/ours", copytrans_add_ours},
    {"copytrans_add/pixman_ADD_solid_mask_nearest", copytrans_add_pixman},
};

[[maybe_unused]] const bool kRegistered = [] {
  for (const Case& c : kCases) benchmark::RegisterBenchmark(c.name, c.run)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace

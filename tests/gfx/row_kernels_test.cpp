#include "gfx/row_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gfx/blending_copies.h"
#include "gfx/effect_copies.h"
#include "gfx/pixel_drawing.h"
#include "gfx/pixel_stores.h"
#include "gfx/plain_copies.h"
#include "gfx/scaled_copies.h"
#include "gfx/startup_tables.h"
#include "tests/gfx/gfx_testing.h"

namespace kobu::gfx {
namespace {

using testing::Drawing;
using testing::make_frame;
using testing::storage;

// Every vector set this processor runs, each to be held to the plain set.
std::vector<const RowKernels*> vector_sets() {
  std::vector<const RowKernels*> sets{&sse2_row_kernels()};
  if (const RowKernels* avx2 = avx2_row_kernels()) sets.push_back(avx2);
  if (const RowKernels* avx512 = avx512_row_kernels()) sets.push_back(avx512);
  return sets;
}

// Pixels that look random, with the values the formulas treat apart made common: alpha 0
// and 255, the green and blue keys, black and white.
std::uint32_t random_pixel(std::mt19937& rng) {
  const std::uint32_t v = static_cast<std::uint32_t>(rng());
  switch (rng() % 8) {
    case 0:
      return v & 0x00FFFFFF;
    case 1:
      return v | 0xFF000000;
    case 2:
      return (v & 0xFF000000) | 0x0000FF00;
    case 3:
      return (v & 0xFF000000) | 0x000000FF;
    case 4:
      return (rng() % 2) ? 0xFFFFFFFF : 0;
    default:
      return v;
  }
}

std::uint32_t random_ratio(std::mt19937& rng) {
  const std::uint32_t kEdges[] = {0, 1, 128, 254, 255, 256};
  return rng() % 3 == 0 ? kEdges[rng() % 6] : static_cast<std::uint32_t>(rng() % 257);
}

// Three buffers of random pixels with guard pixels around a row of n pixels that starts
// `offset` pixels (and so 4 × offset bytes) into each: the destination and two sources.
struct Rows {
  static constexpr std::size_t kGuard = 16;
  std::vector<std::uint8_t> dst, b, c;
  std::size_t offset, n;

  // With `runs`, the alpha bytes come in runs of up to 40 pixels that are all 0, all 255
  // or all random, so that whole vectors of transparent or opaque pixels occur.
  Rows(std::mt19937& rng, std::size_t n_, std::size_t offset_, bool runs = false) : offset(offset_), n(n_) {
    const std::size_t words = n + 2 * kGuard;
    for (auto* buffer : {&dst, &b, &c}) {
      buffer->resize(words * 4);
      std::size_t left = 0;
      std::uint32_t kind = 0;
      for (std::size_t i = 0; i < words; ++i) {
        if (left == 0) {
          left = 1 + rng() % 40;
          kind = static_cast<std::uint32_t>(rng() % 3);
        }
        --left;
        std::uint32_t v = random_pixel(rng);
        if (runs && kind == 0) v &= 0x00FFFFFF;
        if (runs && kind == 1) v |= 0xFF000000;
        std::memcpy(buffer->data() + 4 * i, &v, 4);
      }
    }
  }
  std::uint8_t* d() { return dst.data() + 4 * (kGuard - offset % kGuard); }
  const std::uint8_t* s() const { return b.data() + 4 * (kGuard - offset % kGuard); }
  const std::uint8_t* t() const { return c.data() + 4 * kGuard; }
};

using RowRun = std::function<void(const RowKernels&, Rows&)>;

struct KernelCase {
  const char* name;
  RowRun run;
};

// Each kernel of each vector set against the plain one on rows of every length up to 70
// pixels at every alignment within a vector, with random parameters: the whole buffers,
// guards included, must come out byte for byte the same.
TEST(RowKernels, EveryVectorSetGivesThePlainBytes) {
  std::mt19937 rng(20240613);
  std::uint32_t ratio = 0;
  bool key = false;
  MixAlpha alpha = MixAlpha::Zero;
  const KernelCase kCases[] = {
      {"keyed_copy", [](const RowKernels& k, Rows& r) { k.keyed_copy(r.d(), r.s(), r.n); }},
      {"opaque_blend", [](const RowKernels& k, Rows& r) { k.opaque_blend(r.d(), r.s(), r.n); }},
      {"alpha_over", [&](const RowKernels& k, Rows& r) { k.alpha_over(r.d(), r.s(), r.n, ratio); }},
      {"blend_store", [&](const RowKernels& k, Rows& r) { k.blend_store(r.d(), r.s(), r.n, ratio, key); }},
      {"mix", [&](const RowKernels& k, Rows& r) { k.mix(r.d(), r.s(), r.t(), r.n, ratio, alpha, key); }},
      {"mix_in_place", [&](const RowKernels& k, Rows& r) { k.mix(r.d(), r.d(), r.t(), r.n, ratio, alpha, key); }},
      {"force_opaque", [&](const RowKernels& k, Rows& r) { k.force_opaque(r.d(), r.s(), r.n, key); }},
      {"crossfade", [&](const RowKernels& k, Rows& r) { k.crossfade(r.d(), r.s(), r.t(), r.n, ratio % 256); }},
      {"weighted_mix",
       [&](const RowKernels& k, Rows& r) { k.weighted_mix(r.d(), r.s(), r.t(), r.t() + 3, r.n, alpha); }},
      {"weighted_mix_in_place",
       [&](const RowKernels& k, Rows& r) { k.weighted_mix(r.d(), r.s(), r.d(), r.t() + 1, r.n, alpha); }},
      {"invert", [](const RowKernels& k, Rows& r) { k.invert(r.d(), r.s(), r.n); }},
      {"add_scaled", [&](const RowKernels& k, Rows& r) { k.add_scaled(r.d(), r.s(), r.n, ratio % 256, key); }},
      {"tint", [&](const RowKernels& k, Rows& r) { k.tint(r.d(), r.s(), r.n, load32(r.t()), key); }},
      {"put_pixels", [](const RowKernels& k, Rows& r) { k.put_pixels(r.d(), r.s(), r.n); }},
      {"fill", [](const RowKernels& k, Rows& r) { k.fill(r.d(), r.n, load32(r.s())); }},
      {"partial_over", [](const RowKernels& k, Rows& r) { k.partial_over(r.d(), r.s(), r.n); }},
      {"dodge_mix", [&](const RowKernels& k, Rows& r) { k.dodge_mix(r.d(), r.s(), r.t(), r.n, ratio % 256); }},
      {"dodge_mix_in_place",
       [&](const RowKernels& k, Rows& r) { k.dodge_mix(r.d(), r.d(), r.t(), r.n, ratio % 256); }},
      {"scale_alpha", [&](const RowKernels& k, Rows& r) { k.scale_alpha(r.d(), r.s(), r.n, ratio % 256); }},
      {"column_gather",
       [](const RowKernels& k, Rows& r) {
         // Columns anywhere in the second buffer, from the third one's bytes.
         std::vector<std::int32_t> columns(r.n);
         for (std::size_t i = 0; i < r.n; ++i)
           columns[i] = static_cast<std::int32_t>(r.t()[i] % (r.n + 2 * Rows::kGuard));
         k.column_gather(r.d(), r.b.data(), columns.data(), r.n);
       }},
      {"texel_gather",
       [](const RowKernels& k, Rows& r) {
         // A line through the second source seen as a picture 8 words wide, from a point
         // and to a point inside it, so every point between lies inside; the points come
         // from the third buffer, the same for both sets.
         std::mt19937 line(load32(r.t()));
         const std::int32_t width = 8, height = static_cast<std::int32_t>((r.n + 2 * Rows::kGuard) / 8);
         const auto inside = [&](std::int32_t extent) { return static_cast<std::uint32_t>(line() % (extent * 65536)); };
         const std::uint32_t u0 = inside(width), v0 = inside(height), u1 = inside(width), v1 = inside(height);
         const auto steps = static_cast<std::int64_t>(std::max<std::size_t>(r.n, 2) - 1);
         const auto step = [&](std::uint32_t from, std::uint32_t to) {
           return static_cast<std::uint32_t>((std::int64_t{to} - std::int64_t{from}) / steps);
         };
         k.texel_gather(r.d(), r.b.data(), width, height - 1, u0, v0, step(u0, u1), step(v0, v1), r.n);
       }},
      {"hard_light", [&](const RowKernels& k, Rows& r) { k.hard_light(r.d(), r.s(), r.n, ratio % 256, key); }},
      {"bilinear16",
       [](const RowKernels& k, Rows& r) {
         // A line through the second source seen as a picture 8 words wide, both ends with
         // their neighbours inside, so every point between has them inside too.
         std::mt19937 line(load32(r.t()));
         const std::int32_t width = 8, height = static_cast<std::int32_t>((r.n + 2 * Rows::kGuard) / 8);
         const auto inside = [&](std::int32_t extent) { return static_cast<std::uint32_t>(line() % ((extent - 1) * 2048)); };
         const std::uint32_t u0 = inside(width), v0 = inside(height), u1 = inside(width), v1 = inside(height);
         const auto steps = static_cast<std::int64_t>(std::max<std::size_t>(r.n, 2) - 1);
         const auto step = [&](std::uint32_t from, std::uint32_t to) {
           return static_cast<std::uint32_t>((std::int64_t{to} - std::int64_t{from}) / steps);
         };
         k.bilinear16(r.d(), r.b.data(), width, height - 1, u0, v0, step(u0, u1), step(v0, v1), r.n);
       }},
      {"gamma2_mix",
       [&](const RowKernels& k, Rows& r) {
         // Fractions 0..255 from the third buffer's bytes.
         std::vector<std::int32_t> fx(r.n);
         for (std::size_t i = 0; i < r.n; ++i) fx[i] = r.t()[i];
         k.gamma2_mix(r.d(), r.s(), r.s() + 4, r.t(), r.t() + 4, fx.data(), static_cast<std::int32_t>(ratio % 256),
                      r.n);
       }},
  };
  for (const RowKernels* set : vector_sets()) {
    for (const KernelCase& c : kCases) {
      for (int round = 0; round < 400; ++round) {
        ratio = random_ratio(rng);
        key = rng() % 2 == 0;
        alpha = rng() % 2 == 0 ? MixAlpha::Zero : MixAlpha::Mixed;
        const std::size_t n = rng() % 71, offset = rng() % 16;
        Rows plain(rng, n, offset, round % 2 == 1);
        Rows vector = plain;
        c.run(plain_row_kernels(), plain);
        c.run(*set, vector);
        ASSERT_EQ(vector.dst, plain.dst) << set->name << " " << c.name << " n " << n << " offset " << offset
                                         << " ratio " << ratio << " key " << key << " round " << round;
      }
    }
  }
}

// Every set, the plain one included, as the formulas read them with a true division.
std::vector<const RowKernels*> all_sets() {
  std::vector<const RowKernels*> sets = vector_sets();
  sets.insert(sets.begin(), &plain_row_kernels());
  return sets;
}

std::uint32_t grey(std::uint32_t alpha, std::uint32_t value) { return (alpha << 24) | value * 0x010101u; }

// The divisions by 255 of the opaque blend and of the blend store, for every pair of alpha
// a and source channel v (all 65536, a row each), over destination channels p at the ends,
// at v and its mirror and random between: each channel against the integer formula.
TEST(RowKernels, DivisionsBy255AreExactForEveryAlphaAndChannel) {
  constexpr std::size_t kRow = 24;
  std::mt19937 rng(23);
  std::vector<std::uint32_t> src(kRow), dst(kRow), out(kRow), ps(kRow);
  for (const RowKernels* set : all_sets()) {
    for (std::uint32_t a = 0; a < 256; ++a) {
      for (std::uint32_t v = 0; v < 256; ++v) {
        const std::uint32_t kChosen[] = {0, 1, 127, 128, 254, 255, v, 255 - v, (v + 1) & 255, (v + 255) & 255};
        for (std::size_t k = 0; k < kRow; ++k) {
          ps[k] = k < std::size(kChosen) ? kChosen[k] : static_cast<std::uint32_t>(rng() % 256);
          src[k] = grey(a, v);
          dst[k] = grey(0x5A, ps[k]);
        }
        out = dst;
        set->opaque_blend(reinterpret_cast<std::uint8_t*>(out.data()),
                          reinterpret_cast<const std::uint8_t*>(src.data()), kRow);
        for (std::size_t k = 0; k < kRow; ++k) {
          const auto p = static_cast<std::int32_t>(ps[k]);
          const std::int32_t step = static_cast<std::int32_t>(a) * (static_cast<std::int32_t>(v) - p) / 255;
          const std::uint32_t want = a == 0 ? dst[k] : grey(255, static_cast<std::uint32_t>(p + step));
          ASSERT_EQ(out[k], want) << set->name << " opaque_blend a " << a << " v " << v << " p " << p;
        }
        out = dst;
        set->blend_store(reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<const std::uint8_t*>(src.data()),
                         kRow, 255, false);
        for (std::size_t k = 0; k < kRow; ++k) {
          const std::uint32_t want = a == 0 ? dst[k] : grey(0x5A, (v * a + ps[k] * (255 - a)) / 255);
          ASSERT_EQ(out[k], want) << set->name << " blend_store a " << a << " v " << v << " p " << ps[k];
        }
      }
    }
  }
}

// The additive light for every pair of source alpha and channel (a row of the 256
// channels for each alpha, over screen channels at the ends and random), at strengths at
// the ends and between, against the formula as the sprite mode reads it,
// min((A × (v × s_a / 255 + p) + p × (255 − A)) / 255, 255), and without alpha
// min(p + v × A / 256, 255).
TEST(RowKernels, AdditiveLightIsTheFormulaForEveryAlphaAndChannel) {
  std::mt19937 rng(1);
  std::vector<std::uint32_t> src(256), dst(256), out(256);
  for (const RowKernels* set : all_sets()) {
    for (const std::uint32_t strength : {0u, 1u, 96u, 128u, 254u, 255u}) {
      for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t v = 0; v < 256; ++v) {
          const std::uint32_t p = v % 3 == 0 ? (v % 2 ? 255u : 0u) : static_cast<std::uint32_t>(rng() % 256);
          src[v] = grey(a, v);
          dst[v] = grey(static_cast<std::uint32_t>(rng() % 256), p);
        }
        for (const bool by_alpha : {true, false}) {
          out = dst;
          set->add_scaled(reinterpret_cast<std::uint8_t*>(out.data()),
                          reinterpret_cast<const std::uint8_t*>(src.data()), 256, strength, by_alpha);
          for (std::uint32_t v = 0; v < 256; ++v) {
            const std::uint32_t p = dst[v] & 0xFF;
            const std::uint32_t c = by_alpha ? (strength * (v * a / 255 + p) + p * (255 - strength)) / 255
                                             : p + v * strength / 256;
            ASSERT_EQ(out[v], grey(255, std::min(c, 255u)))
                << set->name << " strength " << strength << " a " << a << " v " << v << " p " << p << " " << by_alpha;
          }
        }
      }
    }
  }
}

// The tint's division by 3060 for every luminance 0..3060 a pixel can have, under 256
// tints whose channels and alpha run through every value, against the formula.
TEST(RowKernels, TintIsExactForEveryLuminanceAndTintChannel) {
  std::vector<std::uint32_t> src, dst, out;
  // Green first, then red, then blue: every sum b + 5 r + 6 g from 0 to 3060 once.
  for (std::uint32_t lum = 0; lum <= 3060; ++lum) {
    const std::uint32_t g = std::min(lum / 6, 255u), r = std::min((lum - 6 * g) / 5, 255u);
    src.push_back(0x80000000u | r << 16 | g << 8 | (lum - 6 * g - 5 * r));
  }
  dst.assign(src.size(), 0x12345678);
  for (const RowKernels* set : all_sets()) {
    for (std::uint32_t t = 0; t < 256; ++t) {
      const std::uint32_t tint = ((t * 37) & 0xFF) << 24 | t << 16 | (255 - t) << 8 | ((t * 11) & 0xFF);
      out = dst;
      set->tint(reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<const std::uint8_t*>(src.data()),
                src.size(), tint, true);
      for (std::size_t i = 0; i < src.size(); ++i) {
        const std::uint32_t v = src[i], tau = tint >> 24;
        const std::uint32_t lum = (v & 0xFF) + 5 * ((v >> 16) & 0xFF) + 6 * ((v >> 8) & 0xFF);
        std::uint32_t want = v & 0xFF000000;
        for (int shift = 0; shift <= 16; shift += 8) {
          const std::uint32_t q = ((tint >> shift) & 0xFF) * lum / 3060;
          want |= ((tau * q + (256 - tau) * ((v >> shift) & 0xFF)) >> 8) << shift;
        }
        ASSERT_EQ(out[i], want) << set->name << " tint " << tint << " pixel " << v;
      }
    }
  }
}

// The gamma-2 mix's root against the start-up table's root that the pixel by pixel copy
// takes, for every pair of channels a, b (in blue, green and red at once, and alpha) at
// every fraction across: each root of a² + ⌊(b² − a²) × fx / 256⌋.
TEST(RowKernels, GammaMixRootsAreTheTableRootsForEveryPairAndFraction) {
  const StartupTables tables;
  std::vector<std::uint32_t> left(256), right(256), out(256);
  std::vector<std::int32_t> fx(256);
  for (std::int32_t f = 0; f < 256; ++f) fx[static_cast<std::size_t>(f)] = f;
  for (const RowKernels* set : all_sets()) {
    for (std::uint32_t a = 0; a < 256; ++a) {
      for (std::uint32_t b = 0; b < 256; ++b) {
        left.assign(256, a * 0x01010101u);
        right.assign(256, b * 0x01010101u);
        const auto* l = reinterpret_cast<const std::uint8_t*>(left.data());
        const auto* r = reinterpret_cast<const std::uint8_t*>(right.data());
        set->gamma2_mix(reinterpret_cast<std::uint8_t*>(out.data()), l, r, l, r, fx.data(), 0, 256);
        for (std::int32_t f = 0; f < 256; ++f) {
          const auto sa = static_cast<std::int32_t>(a * a), sb = static_cast<std::int32_t>(b * b);
          const auto root = static_cast<std::uint32_t>(table_isqrt(tables, sa + (((sb - sa) * f) >> 8)));
          const std::int32_t ia = static_cast<std::int32_t>(a), ib = static_cast<std::int32_t>(b);
          const auto alpha = static_cast<std::uint32_t>(ia + (((ib - ia) * f) >> 8));
          ASSERT_EQ(out[static_cast<std::size_t>(f)], alpha << 24 | root * 0x010101u)
              << set->name << " a " << a << " b " << b << " fx " << f;
        }
      }
    }
  }
}

// The two halves of the enlarging mix on random rows: columns that step forward by 0..2
// (enlarging; runs of adjacent words), backward (mirrored), or anywhere, each inside a row of
// random width, near both ends of the row; every vector set gives the plain planes and,
// mixed down at every fraction, the plain bytes.
TEST(RowKernels, EnlargingHalvesGiveThePlainValues) {
  std::mt19937 rng(6161);
  for (const RowKernels* set : vector_sets()) {
    for (int round = 0; round < 500; ++round) {
      const auto width = static_cast<std::int32_t>(1 + rng() % 90);
      const std::size_t n = rng() % 80;
      std::vector<std::uint32_t> line(static_cast<std::size_t>(width));
      for (auto& v : line) v = random_pixel(rng);
      std::vector<std::int32_t> x0(n), x1(n), fx(n);
      const int kind = round % 3;
      std::int32_t x = kind == 1 ? width - 1 : static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(width));
      for (std::size_t k = 0; k < n; ++k) {
        if (kind == 0) x = std::min<std::int32_t>(width - 1, x + static_cast<std::int32_t>(rng() % 3 == 0));
        if (kind == 1) x = std::max<std::int32_t>(0, x - static_cast<std::int32_t>(rng() % 2));
        if (kind == 2) x = static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(width));
        x0[k] = x;
        x1[k] = rng() % 8 == 0 ? x : std::min(x + 1, width - 1);
        fx[k] = static_cast<std::int32_t>(rng() % 256);
      }
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
      std::vector<std::int32_t> want(4 * n), got(4 * n, -1), below(4 * n);
      plain_row_kernels().square_lerps(want.data(), bytes, width, x0.data(), x1.data(), fx.data(), n);
      set->square_lerps(got.data(), bytes, width, x0.data(), x1.data(), fx.data(), n);
      ASSERT_EQ(got, want) << set->name << " round " << round << " width " << width << " n " << n;
      std::reverse(x0.begin(), x0.end());
      plain_row_kernels().square_lerps(below.data(), bytes, width, x0.data(), x1.data(), fx.data(), n);
      const auto fy = static_cast<std::int32_t>(rng() % 256);
      std::vector<std::uint32_t> plain(n + 1, 0xDEADBEEF), vector(n + 1, 0xDEADBEEF);
      plain_row_kernels().root_lerps(reinterpret_cast<std::uint8_t*>(plain.data()), want.data(), below.data(), fy, n);
      set->root_lerps(reinterpret_cast<std::uint8_t*>(vector.data()), want.data(), below.data(), fy, n);
      ASSERT_EQ(vector, plain) << set->name << " round " << round << " fy " << fy;
    }
  }
}

// Hard light for every source alpha, source channel and screen channel (a row of the 65536
// pairs of channels for each alpha, the three colour channels shifted apart), at the edge
// strengths and one between, against the formula with true divisions.
TEST(RowKernels, HardLightIsTheFormulaForEveryAlphaAndChannelPair) {
  std::vector<std::uint32_t> src(65536), dst(65536), out(65536);
  const auto formula = [](std::int64_t sa, std::int64_t sc, std::int64_t dc, std::int64_t a) {
    const std::int64_t f = sa * (sc - 128);
    const std::int64_t h = f < 0 ? (dc * (f + 32640) * 2) >> 16
                                 : ((2 * (f + 256 * dc - (dc * (f + 32640)) / 256) + 65280) / 256) - 256;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>((h * a + dc * (255 - a)) / 255, 0, 255));
  };
  for (const std::uint32_t strength : {0u, 1u, 77u, 254u, 255u}) {
    for (std::uint32_t sa = 0; sa < 256; ++sa) {
      for (std::uint32_t i = 0; i < 65536; ++i) {
        const std::uint32_t sc = i >> 8, dc = i & 255;
        src[i] = sa << 24 | sc << 16 | ((sc + 85) & 255) << 8 | ((sc + 170) & 255);
        dst[i] = ((dc * 7) & 255) << 24 | dc << 16 | ((dc + 85) & 255) << 8 | ((dc + 170) & 255);
      }
      for (const RowKernels* set : all_sets()) {
        for (const bool by_alpha : {true, false}) {
          if (!by_alpha && sa != 0) continue;
          out = dst;
          set->hard_light(reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<const std::uint8_t*>(src.data()),
                          65536, strength, by_alpha);
          for (std::uint32_t i = 0; i < 65536; ++i) {
            std::uint32_t want = 0xFF000000;
            for (int shift = 0; shift <= 16; shift += 8)
              want |= formula(by_alpha ? sa : 255, channel(src[i], shift), channel(dst[i], shift), strength) << shift;
            ASSERT_EQ(out[i], want) << set->name << " alpha " << sa << " pair " << i << " strength " << strength
                                    << " by_alpha " << by_alpha;
          }
        }
      }
    }
  }
}

// The alpha-over for every pair of source weight s and destination alpha d (a row of the
// 256 weights for each d, so that every vector mixes weights), the channels drawn at
// random, against the formula with a true division by t.
TEST(RowKernels, AlphaOverIsExactForEveryPairOfAlphas) {
  std::mt19937 rng(7);
  std::vector<std::uint32_t> src(256), dst(256), out(256);
  for (const RowKernels* set : all_sets()) {
    for (int round = 0; round < 4; ++round) {
      for (std::uint32_t d = 0; d < 256; ++d) {
        for (std::uint32_t s = 0; s < 256; ++s) {
          src[s] = (s << 24) | (static_cast<std::uint32_t>(rng()) & 0x00FFFFFF);
          dst[s] = (d << 24) | (static_cast<std::uint32_t>(rng()) & 0x00FFFFFF);
        }
        out = dst;
        set->alpha_over(reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<const std::uint8_t*>(src.data()),
                        256, 255);
        for (std::uint32_t s = 0; s < 256; ++s) {
          const std::uint64_t t = 255 * s + d * (255 - s);
          std::uint32_t want = dst[s];
          if (t != 0) {
            want = static_cast<std::uint32_t>(t / 255) << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
              const std::uint64_t vc = (src[s] >> shift) & 0xFF, pc = (dst[s] >> shift) & 0xFF;
              want |= static_cast<std::uint32_t>((vc * s * 255 + pc * d * (255 - s)) / t) << shift;
            }
          }
          ASSERT_EQ(out[s], want) << set->name << " s " << s << " d " << d;
        }
      }
    }
  }
}

// The crossfade for every pair of alphas of the two pictures, at weights at the ends and
// between, the channels drawn at random, against the formula in 64-bit integers.
TEST(RowKernels, CrossfadeIsExactForEveryPairOfAlphas) {
  std::mt19937 rng(11);
  std::vector<std::uint32_t> b(256), c(256), out(256);
  for (const RowKernels* set : all_sets()) {
    for (const std::uint32_t wc : {0u, 1u, 96u, 128u, 254u, 255u}) {
      for (std::uint32_t ba = 0; ba < 256; ++ba) {
        for (std::uint32_t ca = 0; ca < 256; ++ca) {
          b[ca] = (ba << 24) | (static_cast<std::uint32_t>(rng()) & 0x00FFFFFF);
          c[ca] = (ca << 24) | (static_cast<std::uint32_t>(rng()) & 0x00FFFFFF);
        }
        set->crossfade(reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<const std::uint8_t*>(b.data()),
                       reinterpret_cast<const std::uint8_t*>(c.data()), 256, wc);
        for (std::uint32_t ca = 0; ca < 256; ++ca) {
          const std::uint64_t bw = std::uint64_t{ba} * (255 - wc), cw = std::uint64_t{wc} * ca, f = bw + cw;
          std::uint32_t want = 0;
          if (f != 0) {
            const std::uint64_t k = 16777216 / f, cn = (cw * k) >> 16, bn = (k * bw) >> 16;
            want = static_cast<std::uint32_t>(f / 255) << 24;
            for (int shift = 0; shift <= 16; shift += 8)
              want |= static_cast<std::uint32_t>((cn * ((c[ca] >> shift) & 0xFF) + bn * ((b[ca] >> shift) & 0xFF)) >> 8)
                      << shift;
          }
          ASSERT_EQ(out[ca], want) << set->name << " wc " << wc << " alphas " << ba << " " << ca;
        }
      }
    }
  }
}

// The plain mix is the step-table mix of the channels, b + ⌊(c − b) × r / 256⌋, for every
// pair of channel values and every ratio.
TEST(RowKernels, PlainMixIsTheStepTableMix) {
  for (std::uint32_t r = 0; r <= 256; ++r) {
    for (std::int32_t bc = 0; bc < 256; ++bc) {
      std::uint32_t bs[256], cs[256], out[256];
      for (std::int32_t cc = 0; cc < 256; ++cc) {
        bs[cc] = static_cast<std::uint32_t>(bc);
        cs[cc] = static_cast<std::uint32_t>(cc);
      }
      plain_row_kernels().mix(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(bs),
                              reinterpret_cast<const std::uint8_t*>(cs), 256, r, MixAlpha::Zero, false);
      for (std::int32_t cc = 0; cc < 256; ++cc) {
        const std::int32_t step = ((cc - bc) * static_cast<std::int32_t>(r)) >> 8;
        ASSERT_EQ(out[cc], static_cast<std::uint32_t>(bc + step)) << r << " " << bc << " " << cc;
      }
    }
  }
}

// ---- Whole operations: clipping, odd sizes and positions ----

void randomise(Frame& f, std::mt19937& rng) {
  for (std::int32_t y = 0; y < f.height; ++y)
    for (std::int32_t x = 0; x < f.width; ++x) testing::set(f, x, y, random_pixel(rng));
}

// `fulla` through every set over rows longer than the stretches it takes at a time, with a
// rectangle reaching past the frame: each pixel inside is the alpha-over of the colour on
// an alpha frame, and (F_c × s + i × (256 − s)) / 256 with alpha 0 on one without.
TEST(RowKernels, FullaGivesTheFormulaOnEveryPixel) {
  std::mt19937 rng(17);
  for (const RowKernels* set : all_sets()) {
    for (const bool alpha : {false, true}) {
      for (const std::uint32_t colour : {0x01FF8040u, 0x80336699u, 0xFE00FF7Fu, 0xFFFFFFFFu}) {
        auto f = make_frame(301, 3, 32, alpha ? 2 : 0);
        randomise(*f, rng);
        std::vector<std::uint32_t> before;
        for (std::int32_t y = 0; y < 3; ++y)
          for (std::int32_t x = 0; x < 301; ++x) before.push_back(testing::at(*f, x, y));
        Drawing d;
        d.ctx.kernels = set;
        fulla(d.ctx, *f, -5, 1, 400, 5, colour);
        for (std::int32_t y = 0; y < 3; ++y) {
          for (std::int32_t x = 0; x < 301; ++x) {
            const std::uint32_t old = before[static_cast<std::size_t>(y * 301 + x)];
            std::uint32_t want = old;
            const std::uint32_t s = colour >> 24, dst = old >> 24;
            if (y >= 1 && alpha) {
              const std::uint32_t t = 255 * s + dst * (255 - s);
              want = (t / 255) << 24;
              for (int shift = 0; shift <= 16; shift += 8)
                want |= ((((colour >> shift) & 0xFF) * s * 255 + ((old >> shift) & 0xFF) * dst * (255 - s)) / t)
                        << shift;
            } else if (y >= 1) {
              want = 0;
              for (int shift = 0; shift <= 16; shift += 8)
                want |= ((((colour >> shift) & 0xFF) * s + ((old >> shift) & 0xFF) * (256 - s)) / 256) << shift;
            }
            ASSERT_EQ(testing::at(*f, x, y), want)
                << set->name << " alpha " << alpha << " colour " << std::hex << colour << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

// The dodge for every pair of layer channel and layer alpha (every divisor k) under every
// source channel, at four ratios over random pixels: each set against the plain one,
// which is the formula as written, with a true division by k and by 255.
TEST(RowKernels, DodgeIsExactForEveryLayerPairAndSourceChannel) {
  std::mt19937 rng(7);
  for (const std::uint32_t ratio : {0u, 1u, 200u, 255u}) {
    for (std::uint32_t la = 0; la < 256; ++la) {
      std::vector<std::uint8_t> source(65536 * 4), layer(65536 * 4), dest(65536 * 4);
      for (std::uint32_t i = 0; i < 65536; ++i) {
        const std::uint32_t lc = i & 255, sc = i >> 8;
        store32(source.data() + 4 * i, (rng() & 0xFF000000) | sc * 0x010101u);
        store32(layer.data() + 4 * i, la << 24 | lc << 16 | (255 - lc) << 8 | lc);
        store32(dest.data() + 4 * i, static_cast<std::uint32_t>(rng()));
      }
      std::vector<std::uint8_t> want = dest;
      plain_row_kernels().dodge_mix(want.data(), source.data(), layer.data(), 65536, ratio);
      // The plain set against the formula on the first channel.
      for (std::uint32_t i = 0; i < 65536; i += 97) {
        const std::uint32_t k = 256 - (i & 255) * la / 255, t = ((i >> 8) * 256 * (65536 / k)) >> 16;
        const std::uint32_t p = dest[4 * i];
        ASSERT_EQ(want[4 * i], std::min<std::uint32_t>((ratio * t + p * (255 - ratio)) / 255, 255));
      }
      for (const RowKernels* set : vector_sets()) {
        std::vector<std::uint8_t> got = dest;
        set->dodge_mix(got.data(), source.data(), layer.data(), 65536, ratio);
        ASSERT_EQ(got, want) << set->name << " ratio " << ratio << " layer alpha " << la;
      }
    }
  }
}

// The reducing average's three loops on random rows of every length up to 70: row sums over
// 1 to 4 taps whose shares add up to at most 65536 (a third of them exactly), weighted adds
// with weights below 2^32, and averages of sums up to sh × 65536 over divisors 1 to 2^31 − 1
// (sums that are whole multiples too): every set gives the plain set's values.
TEST(RowKernels, ReductionLoopsGiveThePlainValues) {
  std::mt19937 rng(12);
  for (const RowKernels* set : vector_sets()) {
    for (int round = 0; round < 3000; ++round) {
      const std::size_t n = rng() % 71, taps = 1 + rng() % 4, width = 1 + rng() % 90;
      std::vector<std::uint32_t> line(width);
      for (auto& v : line) v = random_pixel(rng);
      std::vector<std::int32_t> columns(taps * n);
      std::vector<std::uint32_t> shares(taps * n);
      for (std::size_t k = 0; k < n; ++k) {
        std::uint32_t left = rng() % 3 == 0 ? 65536 : static_cast<std::uint32_t>(rng() % 65537);
        for (std::size_t t = 0; t < taps; ++t) {
          columns[t * n + k] = static_cast<std::int32_t>(rng() % width);
          const std::uint32_t share = t + 1 == taps ? left : static_cast<std::uint32_t>(rng() % (left + 1));
          shares[t * n + k] = share;
          left -= share;
        }
      }
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
      std::vector<std::uint32_t> want(4 * n), got(4 * n);
      plain_row_kernels().tap_sums(want.data(), bytes, columns.data(), shares.data(), taps, n);
      set->tap_sums(got.data(), bytes, columns.data(), shares.data(), taps, n);
      ASSERT_EQ(got, want) << set->name << " tap_sums round " << round;

      const std::uint32_t weight = rng() % 2 ? static_cast<std::uint32_t>(rng()) : 0xFFFFFFFFu;
      std::vector<std::uint64_t> acc(4 * n);
      for (auto& a : acc) a = rng() % (std::uint64_t{1} << 40);
      std::vector<std::uint64_t> acc_want = acc, acc_got = acc;
      plain_row_kernels().weighted_add(acc_want.data(), want.data(), weight, 4 * n);
      set->weighted_add(acc_got.data(), want.data(), weight, 4 * n);
      ASSERT_EQ(acc_got, acc_want) << set->name << " weighted_add round " << round;

      const std::uint32_t kDivisors[] = {1, 3, 255, 768, 65537, 2147483647u};
      const std::uint32_t divisor =
          rng() % 2 ? kDivisors[rng() % 6] : 1 + static_cast<std::uint32_t>(rng() % 2147483647u);
      std::vector<std::uint64_t> sums(4 * n);
      for (auto& v : sums) {
        const std::uint64_t q = rng() % 70000;
        v = rng() % 3 == 0 ? q * divisor : rng() % 3 == 0 ? q * divisor - (q > 0) : q * divisor + rng() % divisor;
        // Now and then a sum anywhere below 2^52, whose quotient may lie far above 65535.
        if (rng() % 8 == 0) v = ((std::uint64_t{rng()} << 32) | rng()) % (std::uint64_t{1} << 52);
      }
      std::vector<std::uint8_t> plain(4 * n + 8, 0xAB), vector(4 * n + 8, 0xAB);
      plain_row_kernels().average_store(plain.data(), sums.data(), n, divisor);
      set->average_store(vector.data(), sums.data(), n, divisor);
      ASSERT_EQ(vector, plain) << set->name << " average_store round " << round << " divisor " << divisor;
    }
  }
}

// A frame of an odd-looking size, 32-bit, with or without alpha.
std::unique_ptr<Frame> random_frame(std::mt19937& rng, bool alpha) {
  auto f = make_frame(static_cast<std::int32_t>(1 + rng() % 45), static_cast<std::int32_t>(1 + rng() % 23), 32,
                      alpha ? 2 : 0);
  randomise(*f, rng);
  return f;
}

std::int32_t coordinate(std::mt19937& rng) { return static_cast<std::int32_t>(rng() % 70) - 20; }

// One call of an operation on frames made from the seed: sources, destination, and the
// rectangle and ratio drawn from it.
using Operation = std::function<void(const DrawContext&, std::mt19937&, Frame&, Frame&, Frame&)>;

struct OperationCase {
  const char* name;
  bool source_alpha, second_alpha, dest_alpha;
  Operation run;
};

// A copy of a random rectangle between random places, and the same with a random ratio.
using Copy = void (*)(const DrawContext&, Frame&, std::int32_t, std::int32_t, Frame&, std::int32_t, std::int32_t,
                      std::int32_t, std::int32_t);
using Blend = void (*)(const DrawContext&, Frame&, std::int32_t, std::int32_t, Frame&, std::int32_t, std::int32_t,
                       std::int32_t, std::int32_t, std::int32_t);
Operation random_copy(Copy op) {
  return [op](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame&, Frame& d) {
    const std::int32_t sx = coordinate(g), sy = coordinate(g), dx = coordinate(g), dy = coordinate(g);
    const std::int32_t w = coordinate(g) + 20, h = coordinate(g) + 20;
    op(ctx, s, sx, sy, d, dx, dy, w, h);
  };
}
Operation random_blend(Blend op) {
  return [op](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame&, Frame& d) {
    const std::int32_t sx = coordinate(g), sy = coordinate(g), dx = coordinate(g), dy = coordinate(g);
    const std::int32_t w = coordinate(g) + 20, h = coordinate(g) + 20;
    op(ctx, s, sx, sy, d, dx, dy, w, h, static_cast<std::int32_t>(random_ratio(g)));
  };
}

// acmcopy of random rectangles with a random threshold curve (clamped, so that weights 0,
// 255 and between all occur), the mask's bytes read from `mask`, either arithmetic; half
// the time source2 lies where the destination does.
void random_acmcopy(const DrawContext& ctx, std::mt19937& g, Frame& s, Frame& second, Frame& mask, Frame& d) {
  const std::int32_t x1 = coordinate(g), y1 = coordinate(g), dx = coordinate(g), dy = coordinate(g);
  const bool same_place = g() % 2 == 0;
  const std::int32_t x2 = same_place ? dx : coordinate(g), y2 = same_place ? dy : coordinate(g);
  const auto base = static_cast<std::int32_t>(g() % 100) - 50, offset = static_cast<std::int32_t>(g() % 256);
  const auto gain = static_cast<std::int32_t>(g() % 4);
  acmcopy(ctx, s, x1, y1, second, x2, y2, &mask, coordinate(g), coordinate(g), d, dx, dy, coordinate(g) + 20,
          coordinate(g) + 20, base, offset, gain, g() % 2 == 0);
}

const OperationCase kOperations[] = {
    {"copy", false, false, false, random_copy(&copy)},
    {"copy_into_alpha", false, false, true, random_copy(&copy)},
    {"ccopy_keyed", false, false, false, random_copy(&ccopy)},
    {"ccopy_alpha_over", true, false, true, random_copy(&ccopy)},
    {"ccopy_alpha_opaque", true, false, false, random_copy(&ccopy)},
    {"blendcopy_plain", false, false, false, random_blend(&blendcopy)},
    {"blendcopy_alpha", true, false, true, random_blend(&blendcopy)},
    {"blendcopy_alpha_opaque", true, false, false, random_blend(&blendcopy)},
    {"blendcopy_into_alpha", false, false, true, random_blend(&blendcopy)},
    {"acopy", false, false, false,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame& t, Frame& d) {
       acopy(ctx, s, coordinate(g), coordinate(g), t, coordinate(g), coordinate(g), d, coordinate(g), coordinate(g),
             coordinate(g) + 20, coordinate(g) + 20, static_cast<std::int32_t>(random_ratio(g)), false);
     }},
    {"acopy_mmx", false, true, false,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame& t, Frame& d) {
       acopy(ctx, s, coordinate(g), coordinate(g), t, coordinate(g), coordinate(g), d, coordinate(g), coordinate(g),
             coordinate(g) + 20, coordinate(g) + 20, static_cast<std::int32_t>(random_ratio(g)), true);
     }},
    {"acopy_crossfade", true, true, true,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame& t, Frame& d) {
       // Mostly inside both sources, so that the whole-row path runs as often as the other.
       const std::int32_t x = static_cast<std::int32_t>(g() % 4), y = static_cast<std::int32_t>(g() % 4);
       acopy(ctx, s, x, y, t, x, y, d, coordinate(g) / 4, coordinate(g) / 4, static_cast<std::int32_t>(g() % 30),
             static_cast<std::int32_t>(g() % 12), static_cast<std::int32_t>(random_ratio(g)), false);
     }},
    {"acmcopy", false, true, true,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame& t, Frame& d) { random_acmcopy(ctx, g, s, t, t, d); }},
    // The destination as the second source: at the same place, or elsewhere in the frame.
    {"acmcopy_in_place", true, false, false,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame& t, Frame& d) { random_acmcopy(ctx, g, s, d, t, d); }},
    {"zcopy", false, false, false,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame&, Frame& d) {
       zcopy(ctx, s, coordinate(g), coordinate(g), coordinate(g), coordinate(g), d, coordinate(g), coordinate(g),
             coordinate(g), coordinate(g));
     }},
    {"zcopy_alpha_source", true, false, false,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame&, Frame& d) {
       zcopy(ctx, s, coordinate(g), coordinate(g), coordinate(g), coordinate(g), d, coordinate(g), coordinate(g),
             coordinate(g), coordinate(g));
     }},
    {"zcopy_alpha", true, false, false,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame&, Frame& d) {
       zcopy_alpha(ctx, s, coordinate(g), coordinate(g), coordinate(g), coordinate(g), d, coordinate(g), coordinate(g),
                   coordinate(g), coordinate(g), static_cast<std::int32_t>(random_ratio(g) % 256));
     }},
    {"pscopydiv", false, true, false,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame& t, Frame& d) {
       ReciprocalTable reciprocal;
       pscopydiv(ctx, reciprocal, s, coordinate(g), coordinate(g), t, coordinate(g), coordinate(g), d, coordinate(g),
                 coordinate(g), coordinate(g), coordinate(g), static_cast<std::int32_t>(random_ratio(g)));
     }},
    {"zcopy_alpha_into_alpha", true, false, true,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame&, Frame& d) {
       zcopy_alpha(ctx, s, coordinate(g), coordinate(g), coordinate(g), coordinate(g), d, coordinate(g), coordinate(g),
                   coordinate(g), coordinate(g), static_cast<std::int32_t>(random_ratio(g) % 256));
     }},
};

// Each operation through each vector set and through the plain set, on the same random
// frames and rectangles (clipped at every edge, mirrored where a size is negative): the
// destination's whole storage must come out the same.
TEST(RowKernels, OperationsGiveThePlainPicture) {
  for (const RowKernels* set : vector_sets()) {
    for (const OperationCase& c : kOperations) {
      for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 frames_rng(seed);
        auto s = random_frame(frames_rng, c.source_alpha);
        auto t = random_frame(frames_rng, c.second_alpha);
        auto plain_dest = random_frame(frames_rng, c.dest_alpha);
        auto vector_dest = make_frame(plain_dest->width, plain_dest->height, 32, c.dest_alpha ? 2 : 0);
        std::memcpy(vector_dest->pixels, plain_dest->pixels,
                    static_cast<std::size_t>(plain_dest->width) * static_cast<std::size_t>(plain_dest->height) * 4);
        Drawing plain, vector;
        plain.ctx.kernels = &plain_row_kernels();
        vector.ctx.kernels = set;
        std::mt19937 plain_rng(seed * 7919), vector_rng(seed * 7919);
        c.run(plain.ctx, plain_rng, *s, *t, *plain_dest);
        c.run(vector.ctx, vector_rng, *s, *t, *vector_dest);
        ASSERT_EQ(storage(*vector_dest), storage(*plain_dest)) << set->name << " " << c.name << " seed " << seed;
        ASSERT_EQ(vector.marks(), plain.marks()) << set->name << " " << c.name << " seed " << seed;
      }
    }
  }
}

}  // namespace
}  // namespace kobu::gfx

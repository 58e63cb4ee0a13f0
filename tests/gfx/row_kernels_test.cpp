#include "gfx/row_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gfx/blending_copies.h"
#include "gfx/plain_copies.h"
#include "gfx/scaled_copies.h"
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
    case 0: return v & 0x00FFFFFF;
    case 1: return v | 0xFF000000;
    case 2: return (v & 0xFF000000) | 0x0000FF00;
    case 3: return (v & 0xFF000000) | 0x000000FF;
    case 4: return (rng() % 2) ? 0xFFFFFFFF : 0;
    default: return v;
  }
}

std::uint32_t random_ratio(std::mt19937& rng) {
  const std::uint32_t kEdges[] = {0, 1, 128, 254, 255, 256};
  return rng() % 3 == 0 ? kEdges[rng() % 6] : static_cast<std::uint32_t>(rng() % 257);
}

// Three buffers of random pixels with guard pixels around a row of n pixels that starts
// `offset` pixels (and so 4 × offset bytes) into each: the destination and two sources.
struct Rows {
  static constexpr std::size_t kGuard = 12;
  std::vector<std::uint8_t> dst, b, c;
  std::size_t offset, n;

  Rows(std::mt19937& rng, std::size_t n_, std::size_t offset_) : offset(offset_), n(n_) {
    const std::size_t words = n + 2 * kGuard;
    for (auto* buffer : {&dst, &b, &c}) {
      buffer->resize(words * 4);
      for (std::size_t i = 0; i < words; ++i) {
        const std::uint32_t v = random_pixel(rng);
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

// Each kernel of each vector set against the plain one on rows of every length up to 40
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
  };
  for (const RowKernels* set : vector_sets()) {
    for (const KernelCase& c : kCases) {
      for (int round = 0; round < 400; ++round) {
        ratio = random_ratio(rng);
        key = rng() % 2 == 0;
        alpha = rng() % 2 == 0 ? MixAlpha::Zero : MixAlpha::Mixed;
        const std::size_t n = rng() % 41, offset = rng() % 8;
        Rows plain(rng, n, offset);
        Rows vector = plain;
        c.run(plain_row_kernels(), plain);
        c.run(*set, vector);
        ASSERT_EQ(vector.dst, plain.dst) << set->name << " " << c.name << " n " << n << " offset " << offset
                                         << " ratio " << ratio << " key " << key;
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
       zcopy_alpha(ctx, s, coordinate(g), coordinate(g), coordinate(g), coordinate(g), d, coordinate(g),
                   coordinate(g), coordinate(g), coordinate(g), static_cast<std::int32_t>(random_ratio(g) % 256));
     }},
    {"zcopy_alpha_into_alpha", true, false, true,
     [](const DrawContext& ctx, std::mt19937& g, Frame& s, Frame&, Frame& d) {
       zcopy_alpha(ctx, s, coordinate(g), coordinate(g), coordinate(g), coordinate(g), d, coordinate(g),
                   coordinate(g), coordinate(g), coordinate(g), static_cast<std::int32_t>(random_ratio(g) % 256));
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
        std::memcpy(vector_dest->pixels, plain_dest->pixels, static_cast<std::size_t>(plain_dest->width) *
                                                                 static_cast<std::size_t>(plain_dest->height) * 4);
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

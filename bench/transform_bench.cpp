// The geometric copies at the game's screen size: every transform writing a 640 × 480
// 32-bit frame (or the part of it its shape covers). Rates are destination megapixels per
// second, counted over the pixels each call visits.
#include <benchmark/benchmark.h>

#include "bench/frame_bench_support.h"
#include "gfx/map_copies.h"
#include "gfx/quad_copies.h"
#include "gfx/rotated_copies.h"
#include "gfx/scaled_copies.h"
#include "gfx/smooth_scaled_copies.h"
#include "gfx/triangle_copies.h"

namespace {

namespace gfx = kobu::gfx;
using kobu::bench::Frames;
using kobu::bench::kHeight;
using kobu::bench::kPixels;
using kobu::bench::kWidth;
using kobu::bench::rate;

// Source and destination rectangles are equal, so this is the unscaled baseline for the other
// copies.
void zcopy_same_size(benchmark::State& state) {
  Frames f(0, 0);
  for (auto _ : state) gfx::zcopy(f.ctx, *f.source, 0, 0, kWidth, kHeight, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(zcopy_same_size)->Unit(benchmark::kMicrosecond);

void zcopy_double(benchmark::State& state) {
  // The source frame is 320 × 240, so each source pixel has to fill a 2 × 2 block of the
  // destination.
  Frames f(0, 0, kWidth / 2, kHeight / 2);
  for (auto _ : state) gfx::zcopy(f.ctx, *f.source, 0, 0, kWidth / 2, kHeight / 2, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(zcopy_double)->Unit(benchmark::kMicrosecond);

void zcopy_mirror_blend(benchmark::State& state) {
  Frames f(2, 0);
  // The destination starts at x = 640 with width -640 and so runs back to 0, while the source
  // width stays positive: that difference in sign mirrors the picture. The magnitudes match, so
  // nothing is scaled.
  for (auto _ : state) gfx::zcopy(f.ctx, *f.source, -1, 0, kWidth, kHeight, *f.dest, kWidth, 0, -kWidth, kHeight);
  rate(state);
}
BENCHMARK(zcopy_mirror_blend)->Unit(benchmark::kMicrosecond);

void zcopy_alpha_blend(benchmark::State& state) {
  Frames f(2, 0);
  // Unscaled and unmirrored, so apart from the frames the difference from zcopy_same_size is the
  // extra argument, 128.
  for (auto _ : state)
    gfx::zcopy_alpha(f.ctx, *f.source, 0, 0, kWidth, kHeight, *f.dest, 0, 0, kWidth, kHeight, 128);
  rate(state);
}
BENCHMARK(zcopy_alpha_blend)->Unit(benchmark::kMicrosecond);

void hzcopy_enlarge(benchmark::State& state) {
  // The same 320 × 240 to 640 × 480 enlargement as zcopy_double, though from differently made
  // frames.
  Frames f(2, 0, kWidth / 2, kHeight / 2);
  for (auto _ : state) gfx::hzcopy(f.ctx, *f.source, 0, 0, kWidth / 2, kHeight / 2, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(hzcopy_enlarge)->Unit(benchmark::kMillisecond);

// Halving: a quarter of the destination, four source pixels each.
void hzcopy_reduce(benchmark::State& state) {
  Frames f(2, 0);
  for (auto _ : state) gfx::hzcopy(f.ctx, *f.source, 0, 0, kWidth, kHeight, *f.dest, 0, 0, kWidth / 2, kHeight / 2);
  // The call writes 320 × 240 = 76800 of the 307200 pixels; counting the whole frame would report
  // four times the real rate.
  rate(state, kPixels / 4);
}
BENCHMARK(hzcopy_reduce)->Unit(benchmark::kMillisecond);

void hqcopy_subpixel(benchmark::State& state) {
  Frames f(0, 0);
  // The source start is fractional, a quarter pixel across and half a pixel down, so destination
  // pixels fall between source pixels even though the size is unchanged.
  for (auto _ : state) gfx::hqcopy(f.ctx, *f.source, 0.25f, 0.5f, *f.dest, 0, 0, kWidth, kHeight, 2.2f);
  rate(state);
}
BENCHMARK(hqcopy_subpixel)->Unit(benchmark::kMillisecond);

void copyrot_turned(benchmark::State& state) {
  Frames f(0, 0);
  // Same rectangles as zcopy_same_size, so the two rates can be set side by side.
  for (auto _ : state) gfx::copyrot(f.ctx, *f.source, 0, 0, kWidth, kHeight, *f.dest, 0, 0, kWidth, kHeight, 0.3f);
  rate(state);
}
BENCHMARK(copyrot_turned)->Unit(benchmark::kMillisecond);

// The whole frame as two triangles, as the sprite composer draws a sprite.
template <bool Add>
void copytrans_two_triangles(benchmark::State& state) {
  Frames f(2, 0);
  const float w = kWidth, h = kHeight;
  for (auto _ : state) {
    // Add is fixed at compile time, so the test costs nothing in the loop. The triangles (0,0)
    // (w,0) (0,h) and (w,0) (w,h) (0,h) share the diagonal from top right to bottom left; together
    // they cover the frame once, which is why the full pixel count applies below.
    if (Add) {
      gfx::copytrans_add(f.ctx, *f.source, 0, 0, w, 0, 0, h, *f.dest, 0, 0, w, 0, 0, h, 160);
      gfx::copytrans_add(f.ctx, *f.source, w, 0, w, h, 0, h, *f.dest, w, 0, w, h, 0, h, 160);
    } else {
      gfx::copytrans(f.ctx, *f.source, 0, 0, w, 0, 0, h, *f.dest, 0, 0, w, 0, 0, h);
      gfx::copytrans(f.ctx, *f.source, w, 0, w, h, 0, h, *f.dest, w, 0, w, h, 0, h);
    }
  }
  rate(state);
}
// Name replaces the template spelling in the report, so the two instances are told apart by what
// they call.
BENCHMARK(copytrans_two_triangles<false>)->Name("copytrans_alpha_source")->Unit(benchmark::kMicrosecond);
BENCHMARK(copytrans_two_triangles<true>)->Name("copytrans_add")->Unit(benchmark::kMillisecond);

// A trapezoid narrowing from the full width at the top to half of it at the bottom
// (three quarters of the frame), and the upright form with the same area.
void copytrape_level_edges(benchmark::State& state) {
  Frames f(0, 0);
  const float w = kWidth, h = kHeight;
  // Corners go top left, top right, bottom left, bottom right. The bottom edge runs from 160 to
  // 480.
  for (auto _ : state)
    gfx::copytrape(f.ctx, *f.source, 0, 0, kWidth - 1, kHeight - 1, *f.dest, 0, 0, w - 1, 0, w / 4, h - 1,
                   3 * w / 4, h - 1);
  // The mean width is (640 + 320) / 2 = 480, and 480 × 480 = 230400 is three quarters of 307200.
  rate(state, kPixels * 3 / 4);
}
BENCHMARK(copytrape_level_edges)->Unit(benchmark::kMicrosecond);

void copytrape_upright_edges(benchmark::State& state) {
  Frames f(0, 0);
  const float w = kWidth, h = kHeight;
  // Here the left edge has the full height and the right one runs from 120 to 360, so the mean
  // height is 360 and 640 × 360 gives the same 230400 pixels.
  for (auto _ : state)
    gfx::copytrape(f.ctx, *f.source, 0, 0, kWidth - 1, kHeight - 1, *f.dest, 0, 0, w - 1, h / 4, 0, h - 1, w - 1,
                   3 * h / 4);
  rate(state, kPixels * 3 / 4);
}
BENCHMARK(copytrape_upright_edges)->Unit(benchmark::kMillisecond);

void uvcopy_map(benchmark::State& state) {
  Frames f(2, 0);
  // The map is built once, before the timed loop, so only the lookups through it are measured.
  auto map = gfx::frame_create(kWidth, kHeight, 32, 2, false);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Each map pixel packs a source position: x in the low 12 bits, the row in the next 12, 0xFF
      // on top. Both fit, being below 4096. Rows run backwards, so x = 5, y = 0 stores row 479
      // (0x1DF) and gives 0xFF1DF005.
      const std::uint32_t v = 0xFF000000u | (std::uint32_t(kHeight - 1 - y) << 12) | std::uint32_t(x);
      std::memcpy(gfx::pixel_address(*map, x, y), &v, 4);
    }
  for (auto _ : state) gfx::uvcopy(f.ctx, *f.source, *map, 0, 0, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(uvcopy_map)->Unit(benchmark::kMicrosecond);

}  // namespace

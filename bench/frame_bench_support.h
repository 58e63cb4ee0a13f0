#pragma once
// What the frame benchmarks share: the game's screen size, the megapixels-per-second
// counter, patterned frames with a drawing context, and memcpy of one frame's bytes, the
// yardstick every frame operation is read against.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gfx/blend_delta_table.h"
#include "gfx/draw_context.h"
#include "gfx/frame.h"
#include "gfx/startup_tables.h"

namespace kobu::bench {

inline constexpr int kWidth = 640, kHeight = 480;
inline constexpr double kPixels = double(kWidth) * kHeight;

// Destination pixels written per iteration: one 640 × 480 frame unless told.
inline void rate(benchmark::State& state, double pixels = kPixels) {
  state.counters["Mpx/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// A frame (640 × 480 unless told) with a picture-like pattern: the colours look random,
// the alpha byte (which only alpha frames use) varies across the whole range. An 8-bit
// frame holds the colour's low byte.
inline std::unique_ptr<gfx::Frame> patterned_frame(int bits, int mode, int width = kWidth, int height = kHeight) {
  auto frame = gfx::frame_create(width, height, bits, mode, false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = (std::uint32_t((x * 7 + y) & 255) << 24) | std::uint32_t(x * 2654435761u + y) >> 8;
      std::memcpy(gfx::pixel_address(*frame, x, y), &v, std::size_t(gfx::bytes_per_pixel(*frame)));
    }
  return frame;
}

// The row loops the operations run: KOBU_BENCH_ROW_KERNELS names a set (plain, sse2, avx2,
// avx512) to measure one that is not this processor's fastest; unset, unknown or missing
// here, the fastest.
inline const gfx::RowKernels* bench_row_kernels() {
  const char* name = std::getenv("KOBU_BENCH_ROW_KERNELS");
  const std::string wanted = name ? name : "";
  if (wanted == "plain") return &gfx::plain_row_kernels();
  if (wanted == "sse2") return &gfx::sse2_row_kernels();
  if (wanted == "avx2" && gfx::avx2_row_kernels()) return gfx::avx2_row_kernels();
  if (wanted == "avx512" && gfx::avx512_row_kernels()) return gfx::avx512_row_kernels();
  return &gfx::chosen_row_kernels();
}

// Two patterned 32-bit frames, a source (640 × 480 unless told) and a 640 × 480
// destination, and the context the drawing operations need.
struct Frames {
  gfx::StartupTables tables;
  gfx::BlendDeltaTable blend;
  gfx::DrawContext ctx{tables, blend, nullptr, bench_row_kernels()};
  std::unique_ptr<gfx::Frame> source, dest;
  Frames(int source_mode, int dest_mode, int source_width = kWidth, int source_height = kHeight)
      : source(patterned_frame(32, source_mode, source_width, source_height)), dest(patterned_frame(32, dest_mode)) {}
};

inline void memcpy_frame(benchmark::State& state) {
  Frames f(0, 0);
  for (auto _ : state) {
    std::memcpy(f.dest->pixels, f.source->pixels, std::size_t(kWidth) * kHeight * 4);
    benchmark::ClobberMemory();
  }
  rate(state);
}

}  // namespace kobu::bench

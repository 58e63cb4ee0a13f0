// Picture decoding and frame copies at the game's screen size, 640 × 480. FD and FE
// decoding of real pictures (a game's 640 × 480 title picture, and a photograph scaled to
// 640 × 480) beside libpng decoding the same picture as PNG; copy, ccopy and fulla beside
// memcpy of the same bytes. Rates are in megapixels per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/frame_bench_support.h"
#include "gfx/pixel_drawing.h"
#include "gfx/plain_copies.h"
#include "screen/fd_decoder.h"
#include "screen/fe_decoder.h"
#include "tools/img/picture_encoder.h"
#include "tools/img/picture_files.h"
#include "tools/img/png_files.h"

namespace {

using kobu::bench::Frames;
using kobu::bench::kHeight;
using kobu::bench::kWidth;
using kobu::bench::memcpy_frame;
using kobu::bench::rate;
using kobu::tools::Picture;

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A picture file scaled to 640 × 480 by nearest neighbours; nothing when it is absent.
std::optional<Picture> screen_sized(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  std::string error;
  const std::optional<Picture> p = kobu::tools::read_source_picture(read_bytes(path), error);
  // An undecodable or empty picture is treated like an absent one, so the loop below always has a
  // pixel to sample.
  if (!p || p->width == 0 || p->height == 0) return std::nullopt;
  Picture out;
  out.width = kWidth;
  out.height = kHeight;
  // Rows go in top to bottom, as pixels are appended in order. Each position scales down by
  // integer division: from a source 320 wide, x = 0 and 1 both read column 0 and x = 639 reads
  // column 319, so the index never reaches the source width. The top byte is forced to 0xFF
  // whatever the source held.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) out.pixels.push_back(p->at(x * p->width / kWidth, y * p->height / kHeight) | 0xFF000000);
  return out;
}

const std::optional<Picture>& title_picture() {
  // Loaded and scaled once, on the first call, and kept for the rest of the run, so the returned
  // reference stays valid. An absent file is remembered as nothing too.
  static const auto p = screen_sized("/usr/share/games/dink/dink/Tiles/Esplash.bmp");
  return p;
}
const std::optional<Picture>& photograph() {
  static const auto p = screen_sized("/usr/share/gocode/src/golang.org/x/image/testdata/blue-purple-pink-large.png");
  return p;
}

enum class Codec { Fd, Fe, Png };

// Takes the function that yields the picture, not the picture, so that a file is loaded only when
// a benchmark using it runs, not at registration.
void decode(benchmark::State& state, const std::optional<Picture>& (*picture)(), Codec codec) {
  if (!picture()) {
    state.SkipWithError("the picture's Debian package is not installed");
    return;
  }
  // Encoded once before the timed loop, from the same pixels for each codec, so only decoding is
  // measured.
  const auto file = codec == Codec::Fd   ? kobu::tools::encode_fd(*picture(), false)
                    : codec == Codec::Fe ? kobu::tools::encode_fe(*picture(), false)
                                         : kobu::tools::write_png(*picture(), false);
  const kobu::screen::GammaTables gamma;
  for (auto _ : state) {
    if (codec == Codec::Png) {
      // The decoded picture lives for one iteration, so allocating and freeing it is timed, here
      // and for the other two codecs alike.
      auto p = kobu::tools::read_png(*file);
      benchmark::DoNotOptimize(p);
    } else {
      auto p = codec == Codec::Fd ? kobu::screen::decode_fd(file->data(), file->size(), gamma, true)
                                  : kobu::screen::decode_fe(file->data(), file->size(), gamma, true);
      benchmark::DoNotOptimize(p.pixels.get());
    }
  }
  // Size of the encoded file, to weigh a codec's speed against how small it makes the picture.
  state.counters["bytes"] = double(file->size());
  // The default of one 640 × 480 frame fits because screen_sized produces no other size: 0.3072
  // megapixels an iteration, so 1 ms each reads as 307.2 Mpx/s.
  rate(state);
}

// The captured arguments follow the state in the call to decode, and the second macro argument
// becomes the name's suffix, as in decode/fd_title.
BENCHMARK_CAPTURE(decode, fd_title, title_picture, Codec::Fd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, fe_title, title_picture, Codec::Fe)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, png_title, title_picture, Codec::Png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, fd_photograph, photograph, Codec::Fd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, fe_photograph, photograph, Codec::Fe)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, png_photograph, photograph, Codec::Png)->Unit(benchmark::kMillisecond);

// The yardstick for the copies below: 640 × 480 × 4 = 1228800 bytes an iteration.
BENCHMARK(memcpy_frame)->Unit(benchmark::kMicrosecond);

void copy_frame(benchmark::State& state) {
  Frames f(0, 0);
  for (auto _ : state) kobu::gfx::copy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(copy_frame)->Unit(benchmark::kMicrosecond);

void ccopy_keyed(benchmark::State& state) {
  Frames f(0, 0);
  for (auto _ : state) kobu::gfx::ccopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(ccopy_keyed)->Unit(benchmark::kMicrosecond);

// Source of mode 2 onto a destination of mode 0; the pattern's top byte runs through the whole
// range from 0 to 255, so no single alpha value dominates.
void ccopy_alpha_opaque_blend(benchmark::State& state) {
  Frames f(2, 0);
  for (auto _ : state) kobu::gfx::ccopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(ccopy_alpha_opaque_blend)->Unit(benchmark::kMicrosecond);

// As above, but the destination is of mode 2 as well. It is not restored between iterations, as
// that would be timed too, so later rounds start from what earlier ones left.
void ccopy_alpha_over(benchmark::State& state) {
  Frames f(2, 2);
  for (auto _ : state) kobu::gfx::ccopy(f.ctx, *f.source, 0, 0, *f.dest, 0, 0, kWidth, kHeight);
  rate(state);
}
BENCHMARK(ccopy_alpha_over)->Unit(benchmark::kMicrosecond);

void fulla_frame(benchmark::State& state) {
  // The benchmark's argument is the destination's mode, 0 or 2 as registered below. The source
  // frame is built as well but plays no part in the fill.
  Frames f(0, static_cast<int>(state.range(0)));
  for (auto _ : state) kobu::gfx::fulla(f.ctx, *f.dest, 0, 0, kWidth, kHeight, 0x80336699);
  rate(state);
}
BENCHMARK(fulla_frame)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

// Movies: a 640 x 480 movie at 25 pictures a second decoded on its thread and each picture
// drawn over a 640 x 480 window picture at its time, in each of the codecs of the games'
// time (FFV1 beside them, the lossless codec of the tests' movies). The content is what a
// game's movie holds, not solid colours: a landscape with detail at every scale and a little
// grain, panning and with a ball crossing it, and a tone under it (a solid picture and
// silence cost the decoders almost nothing). The "cpu_share" counter is the processor time
// one second of movie takes, as a share of that second (1.0 would be a whole core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/movie/movie_writer.h"
#include "platform/movie/video_areas.h"

namespace {

using namespace kobu::platform;

constexpr int kPictures = 50;  // two seconds

// The files of the games' time: FFmpeg's names of the format and encoders.
struct Codec {
  const char* label;
  const char* container;
  const char* video;
  const char* audio;
};
constexpr Codec kCodecs[] = {
    {"ffv1+pcm.avi", "avi", "ffv1", "pcm_s16le"},
    {"mjpeg+pcm.avi", "avi", "mjpeg", "pcm_s16le"},
    {"mpeg1+mp2.mpg", "mpeg", "mpeg1video", "mp2"},
    {"wmv2+wma2.asf", "asf", "wmv2", "wmav2"},
};

constexpr int kWidth = 640, kHeight = 480, kPerSecond = 25, kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

std::uint32_t hash(std::int32_t x, std::int32_t y) {
  std::uint32_t v = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  v ^= v >> 13;
  v *= 0x5BD1E995u;
  v ^= v >> 15;
  return v;
}

// Smooth noise in 0..1 with lattice points `cell` pixels apart (bilinear between hashed
// corners, smoothstepped).
double value_noise(double x, double y, double cell) {
  const double fx = x / cell, fy = y / cell;
  const auto ix = static_cast<std::int32_t>(std::floor(fx)), iy = static_cast<std::int32_t>(std::floor(fy));
  const double tx = fx - ix, ty = fy - iy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const auto at = [](std::int32_t a, std::int32_t b) { return (hash(a, b) & 0xFFFF) / 65535.0; };
  const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

std::uint32_t rgb(double r, double g, double b) {
  const auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// Picture `index`: sky, hills with textured ground panning 5 pixels a picture to the left,
// a ball crossing, and grain of up to ±4 on every pixel.
std::vector<std::uint32_t> picture(int index) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kWidth) * kHeight);
  const double pan = 5.0 * index;
  const double ball_x = 40 + 11.0 * index, ball_y = 200 + 60 * std::sin(index * 0.2);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double u = x + pan;
      const double k = y / (kHeight - 1.0);
      const double cloud = value_noise(u * 0.5, y, 48) * 0.6 + value_noise(u * 0.5, y, 12) * 0.4;
      double r = 70 + 60 * k + 90 * cloud, g = 110 + 50 * k + 80 * cloud, b = 200 + 30 * k + 40 * cloud;
      const double ridge = 300 + 40 * std::sin(u * 0.011) + 18 * std::sin(u * 0.037 + 1.3) + 30 * value_noise(u, 0, 64);
      if (y >= ridge) {
        const double ground = value_noise(u, y, 32) * 0.5 + value_noise(u, y, 8) * 0.3 + value_noise(u, y, 2) * 0.2;
        const double furrow = 0.5 + 0.5 * std::sin(u * 0.21 + y * 0.05);
        r = 40 + 90 * ground + 20 * furrow, g = 70 + 110 * ground + 25 * furrow, b = 20 + 50 * ground;
      }
      const double d = std::hypot(x - ball_x, y - ball_y);
      if (d < 36) {
        const double light = 1 - d / 36;
        r = 180 + 75 * light, g = 40 + 120 * light * light, b = 30 + 60 * light;
      }
      const double grain = static_cast<double>(hash(x + 7919 * index, y) % 9) - 4;
      out[static_cast<std::size_t>(y) * kWidth + x] = rgb(r + grain, g + grain, b + grain);
    }
  return out;
}

// A 440 Hz tone with its octave, stereo, its loudness swelling twice a second.
std::vector<std::int16_t> tone(int frames) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double swell = 0.6 + 0.4 * std::sin(2 * kPi * 2 * t);
    const double v = swell * (9000 * std::sin(2 * kPi * 440 * t) + 3000 * std::sin(2 * kPi * 880 * t));
    out[static_cast<std::size_t>(i) * 2] = static_cast<std::int16_t>(std::lround(v));
    out[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::int16_t>(std::lround(v * 0.8));
  }
  return out;
}

// Made once and shared by every codec.
const std::vector<std::vector<std::uint32_t>>& pictures() {
  static const std::vector<std::vector<std::uint32_t>> all = [] {
    std::vector<std::vector<std::uint32_t>> p;
    for (int i = 0; i < kPictures; ++i) p.push_back(picture(i));
    return p;
  }();
  return all;
}

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string make_movie(const Codec& codec, int index) {
  TestMovie m;
  m.width = kWidth;
  m.height = kHeight;
  m.frames_per_second = kPerSecond;
  m.container = codec.container;
  m.video_codec = codec.video;
  m.audio_codec = codec.audio;
  m.pictures = pictures();
  m.sample_rate = kSampleRate;
  m.samples = tone(kSampleRate * kPictures / kPerSecond);
  const std::string path = "/tmp/kobu_movie_bench_" + std::to_string(index) + "." + codec.container;
  if (!write_test_movie(path, m)) return {};
  return path;
}

void BM_MovieDecodeAndPresent(benchmark::State& state) {
  const auto index = static_cast<int>(state.range(0));
  const Codec& codec = kCodecs[index];
  state.SetLabel(codec.label);
  const std::string path = make_movie(codec, index);
  if (path.empty()) {
    state.SkipWithError("the movie cannot be written");
    return;
  }
  std::vector<std::uint32_t> window(640 * 480, 0xFF000000u);
  double seconds_of_movie = 0;
  const double cpu_before = process_cpu_seconds();
  for (auto _ : state) {
    HeadlessPlatform platform;
    std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
    if (player->render_file(platform.files().engine_path(path).value()) != kMovieOk) {
      state.SkipWithError("the movie cannot be rendered");
      return;
    }
    player->set_window_position({0, 0, 640, 480});
    player->set_visible(true);
    player->run();
    MovieFrame frame;
    for (int i = 0; i < kPictures; ++i) {
      platform.clock().sleep(40);
      if (player->current_frame(frame)) draw_scaled(frame, {0, 0, 640, 480}, window.data(), {640, 480});
    }
    benchmark::DoNotOptimize(window.data());
    seconds_of_movie += kPictures / 25.0;
  }
  // The processor time of every thread (decoder, mixer and the presenting one) over the
  // movie's own time: not the wall time, which the headless clock shortens.
  state.counters["cpu_share"] = (process_cpu_seconds() - cpu_before) / seconds_of_movie;
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_MovieDecodeAndPresent)
    ->DenseRange(0, std::size(kCodecs) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

// Movies: a 640 x 480 movie at 25 pictures a second decoded on its thread and each picture
// drawn over a 640 x 480 window picture at its time. The "cpu_share" counter is the
// processor time one second of movie takes, as a share of that second (1.0 would be a
// whole core).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/movie_writer.h"
#include "platform/video_areas.h"

namespace {

using namespace kobu::platform;

constexpr int kPictures = 50;  // two seconds

std::string make_movie() {
  TestMovie m;
  m.width = 640;
  m.height = 480;
  m.frames_per_second = 25;
  for (int i = 0; i < kPictures; ++i) m.colours.push_back(0x010203u * static_cast<std::uint32_t>(i * 3));
  m.sample_rate = 44100;
  m.samples.assign(44100 * 2 * kPictures / 25, 0);
  const std::string path = "/tmp/kobu_movie_bench.avi";
  write_test_movie(path, m);
  return path;
}

void BM_MovieDecodeAndPresent(benchmark::State& state) {
  static const std::string path = make_movie();
  std::vector<std::uint32_t> window(640 * 480, 0xFF000000u);
  double seconds_of_movie = 0;
  for (auto _ : state) {
    HeadlessPlatform platform;
    std::unique_ptr<MoviePlayer> player = platform.create_movie_player();
    if (player->render_file(path) != kMovieOk) {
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
  state.counters["cpu_share"] = benchmark::Counter(seconds_of_movie, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_MovieDecodeAndPresent)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

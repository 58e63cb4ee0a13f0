// Movies: a 640 x 480 movie at 25 pictures a second decoded on its thread and each picture
// drawn over a 640 x 480 window picture at its time, in each of the codecs of the games'
// time (FFV1 beside them, the lossless codec of the tests' movies). The "cpu_share" counter is the
// processor time one second of movie takes, as a share of that second (1.0 would be a
// whole core).
#include <benchmark/benchmark.h>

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

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string make_movie(const Codec& codec, int index) {
  TestMovie m;
  m.width = 640;
  m.height = 480;
  m.frames_per_second = 25;
  m.container = codec.container;
  m.video_codec = codec.video;
  m.audio_codec = codec.audio;
  for (int i = 0; i < kPictures; ++i) m.colours.push_back(0x010203u * static_cast<std::uint32_t>(i * 3));
  m.sample_rate = 44100;
  m.samples.assign(44100 * 2 * kPictures / 25, 0);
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

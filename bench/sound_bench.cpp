// Sound: a piece of Ogg Vorbis music streamed by a channel and mixed by the headless output,
// beside libvorbisfile decoding the same file alone; and the mixer's cost per playing
// buffer, at the output's rate and at one it converts from.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/ogg_vorbis.h"
#include "audio/sound_streaming.h"
#include "audio/sound_system.h"
#include "base/diagnostics.h"
#include "data/resources.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/sound_files.h"

namespace {

using namespace kobu;

// 86 seconds of 44100 Hz stereo music from freedink-data.
constexpr const char* kMusicFolder = "/usr/share/games/dink/dink/Sound";
constexpr const char* kMusic = "5.ogg";

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Seconds of music and processor time per second of it.
void count_music(benchmark::State& state, double seconds) {
  state.counters["music_s"] = seconds;
  state.counters["cpu_ms_per_music_s"] =
      benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sound subsystem on a headless platform, reading the music's folder.
struct MusicRig {
  platform::HeadlessPlatform platform;
  base::Settings settings;
  base::HostState host;
  base::Diagnostics diagnostics{platform, settings, host};
  data::Resources resources{platform.files(), diagnostics};
  audio::SoundSystem sound{platform.sound(), platform.dialogs(), host, diagnostics, resources};
  MusicRig() {
    platform.dialogs().set_transcript(nullptr);
    host.main_window = 1;
    platform.files().set_current_directory(platform.files().engine_path(kMusicFolder).value());
  }
  // The music loaded, outside the timing; null when the file is not there.
  std::unique_ptr<audio::SoundChannel> load(benchmark::State& state, double& seconds) {
    state.PauseTiming();
    std::unique_ptr<audio::SoundChannel> channel = sound.channel_load(kMusic, 1);
    seconds = channel->length_ms / 1000.0;
    state.ResumeTiming();
    if (channel->data) return channel;
    state.SkipWithError("freedink-data is not installed");
    return nullptr;
  }
};

void ogg_decoded_by_libvorbisfile(benchmark::State& state) {
  const std::string file = read_all(std::string(kMusicFolder) + "/" + kMusic);
  if (file.empty()) return state.SkipWithError("freedink-data is not installed");
  double seconds = 0;
  for (auto _ : state) seconds = testing::decode_ogg_seconds(file);
  count_music(state, seconds);
}
BENCHMARK(ogg_decoded_by_libvorbisfile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The whole path: the channel's streaming thread decodes and converts section by section,
// the headless output mixes as the virtual clock moves over the music's length.
void ogg_streamed_and_mixed(benchmark::State& state) {
  MusicRig rig;
  double seconds = 0;
  for (auto _ : state) {
    std::unique_ptr<audio::SoundChannel> channel = rig.load(state, seconds);
    if (!channel) return;
    rig.sound.channel_play(*channel, 0, 0, 0, 0);
    rig.platform.clock().advance_ms(static_cast<std::uint32_t>(channel->length_ms));
    rig.sound.channel_free(std::move(channel));
  }
  count_music(state, seconds);
}
BENCHMARK(ogg_streamed_and_mixed)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The channel's own decoding and conversion alone, section after section, without the
// device: where the streamed figure's time goes.
void ogg_decoded_into_sections(benchmark::State& state) {
  MusicRig rig;
  std::vector<std::uint8_t> section(audio::kSectionBytes);
  double seconds = 0;
  for (auto _ : state) {
    std::unique_ptr<audio::SoundChannel> channel = rig.load(state, seconds);
    if (!channel) return;
    audio::SectionWriter out(section.data(), audio::kSectionBytes, nullptr, 0);
    while (!audio::ogg_fill(*channel, rig.diagnostics, out)) benchmark::DoNotOptimize(section.data());
    rig.sound.channel_free(std::move(channel));
  }
  count_music(state, seconds);
}
BENCHMARK(ogg_decoded_into_sections)->Unit(benchmark::kMillisecond);

// One second of output from N playing looping buffers of a second each.
void mixer(benchmark::State& state, std::uint32_t rate) {
  platform::HeadlessPlatform platform;
  std::unique_ptr<platform::SoundDevice> device;
  platform.sound().create_device(device);
  device->set_cooperative_level(1, platform::DSSCL_PRIORITY);
  const platform::WaveFormat format{platform::WAVE_FORMAT_PCM, 2, rate, rate * 4, 4, 16, 0};
  std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    std::unique_ptr<platform::SoundBuffer> b;
    device->create_buffer({platform::DSBCAPS_CTRLVOLUME | platform::DSBCAPS_CTRLPAN, rate * 4, &format}, b);
    platform::LockedRegion r;
    b->lock(0, 0, r, platform::DSBLOCK_ENTIREBUFFER);
    for (std::uint32_t j = 0; j < r.bytes1; ++j) r.part1[j] = static_cast<std::uint8_t>(j * 31 + i);
    b->unlock(r);
    b->set_volume(-600);
    b->set_pan(static_cast<std::int32_t>(i * 500 % 4000) - 2000);
    b->play(0, platform::DSBPLAY_LOOPING);
    buffers.push_back(std::move(b));
  }
  std::vector<std::int16_t> out(44100 * 2);
  for (auto _ : state) {
    platform.sound().mixer().mix(out.data(), 44100);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["channels"] = static_cast<double>(state.range(0));
  state.counters["ms_per_channel_s"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void mixer_44100(benchmark::State& state) { mixer(state, 44100); }
void mixer_22050(benchmark::State& state) { mixer(state, 22050); }
BENCHMARK(mixer_44100)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(mixer_22050)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

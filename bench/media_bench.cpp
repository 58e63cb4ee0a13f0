// MIDI and disc tracks: processor time per second of a MIDI file rendered by the sequencer,
// and of a disc track decoded and mixed by the CD player, each through the one mixer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sound/software_mci.h"
#include "platform/sound/sound_mixer.h"

namespace {

using namespace kobu;
namespace fs = std::filesystem;

constexpr const char* kSoundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// 24 seconds of format-1 MIDI, and 86 seconds of 44100 Hz stereo Ogg Vorbis, from freedink-data.
constexpr const char* kMidi = "/usr/share/games/dink/dink/Sound/12.mid";
constexpr const char* kTrack = "/usr/share/games/dink/dink/Sound/5.ogg";

// The inverted rate is processor time per iteration divided by `seconds`: a pass that takes 0.12 s
// of processor time for 24 s of music gives 0.005, which the console shows as 5m.
void count_music(benchmark::State& state, double seconds) {
  state.counters["music_s"] = seconds;
  state.counters["cpu_ms_per_music_s"] =
      benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Mixes until the device reports its end; the seconds mixed.
double mix_to_end(platform::SoundMixer& mixer, platform::SoftwareMci& mci) {
  // Two samples to a frame, left and right.
  std::vector<std::int16_t> out(4410 * 2);
  std::size_t frames = 0;
  for (;;) {
    mixer.mix(out.data(), 4410);
    frames += 4410;
    for (const platform::Message& m : mci.take_notifications())
      if (m.message == platform::MM_MCINOTIFY) return static_cast<double>(frames) / platform::kMixRate;
  }
}

void midi_rendered(benchmark::State& state) {
  if (!fs::exists(kSoundfont) || !fs::exists(kMidi)) return state.SkipWithError("./dev setup installs the files");
  platform::SoundMixer mixer;
  platform::PosixFileSystem files;
  platform::SoftwareMci mci(mixer, files, {kSoundfont});
  double seconds = 0;
  // Opening and closing are timed along with the mixing, and each pass starts on a newly opened
  // device. `seconds` keeps the last pass's length, which stands for them all as every pass plays
  // the same file.
  for (auto _ : state) {
    platform::MciDeviceId id = platform::kNoMciDevice;
    mci.open_sequencer(files.engine_path(kMidi).value(), id);
    platform::MciPlayRequest play;
    play.notify = 1;
    mci.play(id, play);
    seconds = mix_to_end(mixer, mci);
    mci.close(id);
  }
  count_music(state, seconds);
}
// Processor time is taken over the whole process, so work done on other threads counts too.
BENCHMARK(midi_rendered)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void cd_track_decoded_and_mixed(benchmark::State& state) {
  if (!fs::exists(kTrack)) return state.SkipWithError("freedink-data is not installed");
  // The process id keeps runs going on side by side out of each other's folder.
  const fs::path disc = fs::temp_directory_path() / ("kobu_bench_disc_" + std::to_string(::getpid()));
  fs::create_directories(disc);
  // A folder holding one link serves as the disc, with the Ogg file as its track 1.
  fs::create_symlink(kTrack, disc / "track01.ogg");
  platform::SoundMixer mixer;
  platform::PosixFileSystem files;
  platform::SoftwareMci mci(mixer, files, {});
  double seconds = 0;
  for (auto _ : state) {
    platform::MciDeviceId id = platform::kNoMciDevice;
    mci.open_cd_audio(files.engine_path(disc.string()).value(), id);
    // Set before the play, whose `from` is a track position in this format.
    mci.set_time_format(id, platform::MciTimeFormat::Tmsf);
    platform::MciPlayRequest play;
    play.has_from = true;
    play.from = platform::mci_make_tmsf(1);
    play.notify = 1;
    mci.play(id, play);
    seconds = mix_to_end(mixer, mci);
    mci.close(id);
  }
  // The library may call this function several times while it settles the iteration count, and
  // create_symlink throws if the link is still there. Only the link goes, not the track it points
  // to.
  fs::remove_all(disc);
  count_music(state, seconds);
}
BENCHMARK(cd_track_decoded_and_mixed)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

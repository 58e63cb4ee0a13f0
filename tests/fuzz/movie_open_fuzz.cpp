// Movie files as playback opens them: the file (written to a scratch folder, as playback
// reads a disk path) opened through FFmpeg, its length found, and decoding started on the
// movie's own thread; a few pictures and a little sound are asked for at movie times, as
// the player asks for them, and the stream is closed while it may still be decoding.
// FFmpeg's own faults are not looked for here (it is not instrumented), the ones of our
// code around it are.
extern "C" {
#include <libavutil/log.h>
}

#include "platform/movie/movie_stream.h"
#include "tests/fuzz/fuzz_entry.h"
#include "tests/fuzz/support/scratch_folder.h"

namespace kobu::fuzz {
namespace {

constexpr std::int64_t kStepNs = 100'000'000;
constexpr int kSteps = 6;
constexpr std::size_t kSoundFrames = 4410;  // a tenth of a second at the mixer's rate

// FFmpeg's complaints about broken files would fill the fuzzer's log.
struct Quiet {
  Quiet() { av_log_set_level(AV_LOG_QUIET); }
};

}  // namespace

int fuzz_movie_open(const std::uint8_t* data, std::size_t size) {
  static const ScratchFolder folder("movie_open");
  static const Quiet quiet;
  const std::string path = folder.write("movie", std::string(reinterpret_cast<const char*>(data), size));
  platform::MovieStream stream(true);
  if (!stream.open(path)) return 0;
  KOBU_FUZZ_EXPECT(stream.has_video() || stream.has_audio());
  KOBU_FUZZ_EXPECT(stream.duration_ns() >= 0);
  stream.start_at(0);
  std::vector<std::int16_t> sound(kSoundFrames * 2);
  for (int i = 0; i < kSteps; ++i) {
    const std::int64_t t = i * kStepNs;
    platform::MovieFrame frame;
    if (stream.has_video() && stream.frame_at(t, frame)) {
      KOBU_FUZZ_EXPECT(frame.width > 0 && frame.height > 0);
      KOBU_FUZZ_EXPECT(frame.pixels.size() == static_cast<std::size_t>(frame.width) * frame.height);
    }
    if (stream.has_audio()) KOBU_FUZZ_EXPECT(stream.read_audio(sound.data(), kSoundFrames) <= kSoundFrames);
    if (stream.ended_by(t)) break;
  }
  return 0;
}

}  // namespace kobu::fuzz

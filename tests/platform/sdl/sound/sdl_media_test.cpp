// The sequencer and the CD player through SDL's output with its disk driver: what they
// play reaches the file the audio callback writes, and their end is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/messages.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sound/software_mci.h"

namespace kobu::platform::sdl {
namespace {

namespace fs = std::filesystem;

std::size_t sounding_samples(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return static_cast<std::size_t>(std::count_if(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; }));
}

// Waits, polling, for the device's notification; its status, or 0.
std::uint32_t wait_for_end(SoftwareMci& mci, MciDeviceId id) {
  for (int i = 0; i < 20000; ++i) {
    for (const Message& m : mci.take_notifications())
      if (m.message == MM_MCINOTIFY && static_cast<MciDeviceId>(m.lparam) == id) return static_cast<std::uint32_t>(m.wparam);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

// No DirectSound device: the media hold the output open themselves.
struct Output {
  SdlSound sound;
  PosixFileSystem files{""};
};

TEST(SdlMedia, ADiscTrackAndAMidiFileReachTheOutput) {
  const char* file = std::getenv("SDL_DISKAUDIOFILE");
  ASSERT_NE(file, nullptr) << "run with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE";
  // Another test of this program may have left the driver switched.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  const std::string voice = "/usr/share/sounds/alsa/Front_Left.wav";
  const std::string midi = "/usr/share/games/dink/dink/Sound/dance.mid";
  const std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (!fs::exists(voice) || !fs::exists(midi) || !fs::exists(font)) GTEST_SKIP() << "./dev setup installs the files";
  const fs::path disc = fs::temp_directory_path() / ("kobu_sdl_disc_" + std::to_string(::getpid()));
  fs::create_directories(disc);
  fs::copy_file(voice, disc / "track01.wav", fs::copy_options::overwrite_existing);
  {
    Output out;
    SoftwareMci mci(out.sound, out.files, {font});
    MciDeviceId cd = kNoMciDevice;
    ASSERT_TRUE(mci.open_cd_audio(out.files.engine_path(disc.string()).value(), cd));
    EXPECT_TRUE(out.sound.output_open());
    ASSERT_TRUE(mci.set_time_format(cd, MciTimeFormat::Tmsf));
    MciPlayRequest play;
    play.has_from = true;
    play.from = mci_make_tmsf(1);
    play.notify = 1;
    ASSERT_TRUE(mci.play(cd, play));
    EXPECT_EQ(wait_for_end(mci, cd), MCI_NOTIFY_SUCCESSFUL);

    MciDeviceId seq = kNoMciDevice;
    ASSERT_TRUE(mci.open_sequencer(out.files.engine_path(midi).value(), seq));
    MciPlayRequest from_start;
    from_start.notify = 1;
    ASSERT_TRUE(mci.play(seq, from_start));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Closing a device that is still playing reports it aborted.
    EXPECT_TRUE(mci.close(seq));
    const auto left = mci.take_notifications();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].wparam, MCI_NOTIFY_ABORTED);
    // The disc still holds the output; with the last medium closed it closes too.
    EXPECT_TRUE(out.sound.output_open());
    EXPECT_TRUE(mci.close(cd));
    EXPECT_FALSE(out.sound.output_open());
  }
  // The voice and the music were written by the callback (both sides, about 1.5 s and
  // 0.3 s at 44100 Hz).
  EXPECT_GT(sounding_samples(file), 44100u);
  fs::remove_all(disc);
}

}  // namespace
}  // namespace kobu::platform::sdl

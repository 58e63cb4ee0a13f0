// SDL's output with its disk driver, which writes what the audio callback mixed to a file:
// the samples of a buffer arrive there as they were written.
#include "platform/sdl/sdl_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace kobu::platform::sdl {
namespace {

std::vector<std::int16_t> read_raw(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SdlSound, TheCallbackMixesBuffersIntoTheOutput) {
  const char* file = std::getenv("SDL_DISKAUDIOFILE");
  ASSERT_NE(file, nullptr) << "run with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE";
  std::vector<std::int16_t> pattern(4410 * 2);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::int16_t>((i * 2654435761u) >> 16);
  {
    SdlSound sound;
    std::unique_ptr<SoundDevice> device;
    ASSERT_EQ(sound.create_device(device), DS_OK);
    ASSERT_EQ(device->set_cooperative_level(1, DSSCL_PRIORITY), DS_OK);
    const WaveFormat format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    std::unique_ptr<SoundBuffer> buffer;
    ASSERT_EQ(device->create_buffer(BufferDescription{DSBCAPS_CTRLVOLUME, static_cast<std::uint32_t>(pattern.size() * 2), &format}, buffer), DS_OK);
    LockedRegion r;
    ASSERT_EQ(buffer->lock(0, 0, r, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(r.part1, pattern.data(), r.bytes1);
    ASSERT_EQ(buffer->unlock(r), DS_OK);
    ASSERT_EQ(buffer->play(0, 0), DS_OK);
    // The play cursor is what the callback consumed: the buffer stops once all of it was.
    std::uint32_t status = DSBSTATUS_PLAYING;
    for (int i = 0; i < 4000 && (status & DSBSTATUS_PLAYING); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      buffer->get_status(status);
    }
    ASSERT_EQ(status, 0u);
  }
  const std::vector<std::int16_t> written = read_raw(file);
  const auto at = std::search(written.begin(), written.end(), pattern.begin(), pattern.end());
  ASSERT_NE(at, written.end()) << written.size() << " samples written";
  // Silence before the play and after the end.
  EXPECT_TRUE(std::all_of(written.begin(), at, [](std::int16_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(at + static_cast<std::ptrdiff_t>(pattern.size()), written.end(),
                          [](std::int16_t v) { return v == 0; }));
}

TEST(SdlSound, TheDummyDriverCountsAsNoDevice) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlSound sound;
  std::unique_ptr<SoundDevice> device;
  EXPECT_EQ(sound.create_device(device), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
}  // namespace kobu::platform::sdl

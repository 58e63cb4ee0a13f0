// The sound library's own messages (ALSA's "ALSA lib ..." lines, about eight of them on
// every desktop run of a machine without a sound card) go to the platform's trace, not to
// standard error.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace kobu::platform {
namespace {

TEST(AlsaLog, TheLibrarysLinesStayOffStandardError) {
  PlatformOptions options;
  options.app_data_dir = ::testing::TempDir() + "kobu_sdl_app_data";
  options.config_dir = ::testing::TempDir() + "kobu_sdl_config";
  std::unique_ptr<Platform> platform = make_sdl_platform(options);
  ASSERT_NE(platform, nullptr) << "no video driver; run through ctest, which provides one";
  ::testing::internal::CaptureStderr();
  snd_pcm_t* pcm = nullptr;
  EXPECT_LT(snd_pcm_open(&pcm, "kobu_no_such_device", SND_PCM_STREAM_PLAYBACK, 0), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  const std::vector<std::string> lines = platform->trace().lines();
  ASSERT_EQ(lines.size(), 1u);
  // "[alsa] ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM kobu_no_such_device":
  // the library's own line, its source position aside.
  EXPECT_EQ(lines[0].substr(0, 20), "[alsa] ALSA lib pcm.");
  EXPECT_EQ(lines[0].substr(lines[0].find(":(")), ":(snd_pcm_open_noupdate) Unknown PCM kobu_no_such_device");
}

}  // namespace
}  // namespace kobu::platform

// FFmpeg's own log lines go to the platform's trace, not to standard error, and are shown
// there only when asked for (--verbose).
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/movie/movie_writer.h"
#include "tests/support/temp_dir.h"

namespace kobu::platform {
namespace {

// An MPEG program stream written with the muxer's defaults: FFmpeg warns of the buffer size
// in three lines.
TestMovie mpeg_movie() {
  TestMovie m;
  m.container = "mpeg";
  m.video_codec = "mpeg1video";
  m.frames_per_second = 25;
  m.colours.assign(5, 0x102030u);
  return m;
}

// "[mpeg @ 0x...] VBV..." with the address left out.
std::vector<std::string> without_addresses(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    const std::size_t at = line.find(" @ 0x"), end = line.find(']', at == std::string::npos ? 0 : at);
    if (at != std::string::npos && end != std::string::npos) line.erase(at, end - at);
  }
  return lines;
}

const std::vector<std::string> kBufferWarning = {
    "[ffmpeg] [mpeg] VBV buffer size not set, using default size of 230KB",
    "[ffmpeg] If you want the mpeg file to be compliant to some specification",
    "[ffmpeg] Like DVD, VCD or others, make sure you set the correct buffer size",
};

TEST(MovieLog, FfmpegLinesGoToTheTraceNotToStandardError) {
  testing::TempDir dir;
  HeadlessPlatform platform;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(write_test_movie(dir / "op.mpg", mpeg_movie()));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(without_addresses(platform.trace().lines()), kBufferWarning);
}

// With --verbose the trace is shown on standard error as it is written.
TEST(MovieLog, VerboseShowsTheTraceOnStandardError) {
  testing::TempDir dir;
  PlatformOptions options;
  options.verbose = true;
  ::testing::internal::CaptureStderr();
  {
    HeadlessPlatform platform(options);
    ASSERT_TRUE(write_test_movie(dir / "op.mpg", mpeg_movie()));
  }
  std::string shown = ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = shown.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(shown.substr(at, end - at));
  std::vector<std::string> expected;
  for (const std::string& line : kBufferWarning) expected.push_back("kobu: " + line);
  EXPECT_EQ(without_addresses(lines), expected);
}

// The newest platform's trace takes the lines; once it is gone the one before it does, and
// below FFmpeg's log level nothing is written.
TEST(MovieLog, TheNewestLivingPlatformTakesTheLines) {
  HeadlessPlatform first;
  {
    HeadlessPlatform second;
    av_log(nullptr, AV_LOG_WARNING, "to the second\n");
    av_log(nullptr, AV_LOG_DEBUG, "below the level\n");
    EXPECT_EQ(second.trace().lines(), std::vector<std::string>{"[ffmpeg] to the second"});
  }
  av_log(nullptr, AV_LOG_ERROR, "to the first\n");
  EXPECT_EQ(first.trace().lines(), std::vector<std::string>{"[ffmpeg] to the first"});
}

}  // namespace
}  // namespace kobu::platform

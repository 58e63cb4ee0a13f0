// The release order at the end of the main loop.
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "host/main_loop.h"
#include "platform/headless/headless_platform.h"
#include "tests/screen/loader_fixture.h"
#include "tests/support/temp_dir.h"

namespace kobu::host {
namespace {

// A frame with a load still under way is the hard case: the load writes into the frame, so it has
// to be finished or dropped before the frame goes.
TEST(ReleaseAll, EveryFrameGoesAfterItsBackgroundLoads) {
  kobu::testing::TempDir dir;
  platform::PlatformOptions options;
  options.config_dir = dir / "config";
  platform::HeadlessPlatform platform(options);
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime{platform};
  dir.write("game/pic.bmp", [] {
    const std::vector<std::uint8_t> bytes = screen::testing::bitmap_file(1, 1, 24, {0x010203});
    return std::string(bytes.begin(), bytes.end());
  }());
  // The picture is asked for as plain "pic", so the data folder and the current directory both
  // point at the folder that holds pic.bmp.
  runtime.settings.data_folder = platform.files().engine_path(dir / "game").value();
  platform.files().set_current_directory(runtime.settings.data_folder);

  const std::int32_t loading = runtime.frames.frame_command(1, 1, 32, 0).value;
  runtime.images.load_image(*runtime.frames.at(loading), 0, 0, "pic", 1, 1, 1);  // in the background
  // A second frame without a load, so that the count of zero covers both kinds.
  runtime.frames.frame_command(2, 2, 8, 0);
  release_all(runtime);
  EXPECT_EQ(runtime.frames.live_frames(), 0);
}

}  // namespace
}  // namespace kobu::host

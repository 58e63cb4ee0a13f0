// The screen composed, frames drawn into, killed and made again while pictures load on
// loader threads and sounds stream on their own threads, for each back end. It checks what is
// shown at the end; its real work is under ThreadSanitizer (./dev test --tsan), where any
// unguarded access between those threads and the main thread fails it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/pixel_drawing.h"
#include "tests/screen/display_testing.h"
#include "tests/screen/loader_fixture.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_dir.h"

namespace kobu::screen {
namespace {

using testing::Backend;
using testing::DisplayFixture;

constexpr std::int32_t kSize = 96;
constexpr int kFrames = 3;

std::string picture_file(std::uint32_t colour) {
  const std::vector<std::uint8_t> b = testing::bitmap_file(kSize, kSize, 24, std::vector<std::uint32_t>(kSize * kSize, colour));
  return std::string(b.begin(), b.end());
}

void stress(Backend backend) {
  kobu::testing::TempDir dir;
  DisplayFixture f(backend);
  dir.write("game/save/.keep", "");
  const std::uint32_t kColours[kFrames] = {0x102030, 0x405060, 0x708090};
  for (int i = 0; i < kFrames; ++i) dir.write("game/p" + std::to_string(i) + ".bmp", picture_file(kColours[i]));
  dir.write("game/loop.ogg", kobu::testing::encode_ogg(kobu::testing::sine_frames(0.5, 44100, 2, 440, 0.3), 2, 44100));
  f.runtime.settings.data_folder = f.platform.files().engine_path(dir / "game").value();
  f.platform.files().set_current_directory(f.runtime.settings.data_folder);
  f.make_screen(kSize * kFrames, kSize);
  audio::SoundSystem& sound = f.runtime.sound;
  sound.sound_open_device();
  constexpr int kChannels = 4;
  for (int c = 0; c < kChannels; ++c) {
    sound.put(c, sound.channel_load("loop.ogg", 1));
    sound.channel_play(*sound.channel_at(c), 0, 0, 0, 1);  // looping, each on its streaming thread
  }
  f.show_pattern();  // sprite 0 at the back, frame 0

  // Frames 1 to 3 are shown by sprites 1 to 3, side by side; each gets its picture on a
  // loader thread, again and again, while the main thread composes, draws into frame 0 and
  // kills and makes frames anew.
  Scene& scene = f.runtime.scene;
  gfx::FrameTable& frames = f.runtime.frames;
  for (int i = 0; i < kFrames; ++i) {
    const std::lock_guard<std::mutex> lock(scene.mutex);
    Sprite& s = scene.sprites[static_cast<std::size_t>(i + 1)];
    s.in_use = 1;
    s.frame_slot = &frames.slot(i + 1);
    s.x = i * kSize;
    s.src_w = s.w = kSize;
    s.src_h = s.h = kSize;
    s.priority = 1;
    link_sprite(scene, s, 1);
  }
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < kFrames; ++i) {
      const std::int32_t n = i + 1;
      if (gfx::Frame* old = frames.at(n); old && round % 3 == i) frames.killframe(n);  // waits for its loads
      if (!frames.at(n)) frames.install(n, frames.create(kSize, kSize, 32, (round + i) % 2 == 0 ? 0 : 2));
      // As `bmpload` does: a frame's own loads end before another starts; the other frames'
      // go on.
      frames.wait_frame_loads(*frames.at(n));
      f.runtime.images.load_image(*frames.at(n), 0, 0, "p" + std::to_string(i), 255, 255, 1);
    }
    gfx::full(frames.draw_context(), *frames.at(0), round, 0, 8, 8, 0xFFFFFF);
    f.present_region(0, 0, kSize * kFrames - 1, kSize - 1);
    f.pump();
    // A frame's wait: the sound is mixed and the streams refill; one channel starts again.
    f.platform.clock().sleep(16);
    sound.channel_play(*sound.channel_at(round % kChannels), 0, 0, 0, 1);
  }
  sound.release_channels();
  for (int i = 1; i <= kFrames; ++i) frames.wait_frame_loads(*frames.at(i));
  f.present_region(0, 0, kSize * kFrames - 1, kSize - 1);
  // Every load has ended and been shown: each sprite shows its picture.
  for (int i = 0; i < kFrames; ++i) EXPECT_EQ(f.window_pixel(i * kSize + kSize / 2, kSize / 2) & 0xFFFFFF, kColours[i]) << i;
}

TEST(LoaderStress, GdiComposesWhileLoadsRun) { stress(Backend::Gdi); }
TEST(LoaderStress, Direct3DComposesWhileLoadsRun) { stress(Backend::Direct3D); }

}  // namespace
}  // namespace kobu::screen

// The OpenGL device of the SDL platform against the software device of the headless one,
// and against the software composer: the same unscaled scene through the Direct3D-class
// composer, read back from the back buffer, agrees within one step per channel. ctest runs
// it under Xvfb and under SDL's offscreen driver; with a driver that has no OpenGL the
// tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/pixel_stores.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "screen/direct3d_composer.h"
#include "tests/gfx/gfx_testing.h"
#include "tests/screen/composer_agreement.h"
#include "tests/screen/scene_testing.h"

namespace kobu::platform {
namespace {

using gfx::testing::set;
using screen::kOwnAlpha;

constexpr int kWidth = screen::testing::kAgreementWidth, kHeight = screen::testing::kAgreementHeight;

WindowHandle make_window(Platform& platform) {
  platform.windows().register_class(
      {"gpu", [&platform](const Message& m) { return platform.windows().default_window_procedure(m); }});
  WindowParams params;
  params.class_name = "gpu";
  params.title = "gpu";
  params.width = kWidth;
  params.height = kHeight;
  return platform.windows().create_window(params);
}

class GlGpuDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformOptions options;
    options.app_data_dir = ::testing::TempDir() + "kobu_gpu_app_data";
    options.config_dir = ::testing::TempDir() + "kobu_gpu_config";
    sdl_ = make_sdl_platform(options);
    ASSERT_NE(sdl_, nullptr) << "no video driver; run through ctest, which provides one";
    ASSERT_NE(sdl_->gpu(), nullptr);
    window_ = make_window(*sdl_);
    ASSERT_NE(window_, kNoWindow);
    gl_ = sdl_->gpu()->create_device(window_, {kWidth, kHeight, true, false});
    if (!gl_) GTEST_SKIP() << "no OpenGL 3.3 core with this video driver";
    software_ = headless_.gpu()->create_device(make_window(headless_), {kWidth, kHeight, true, false});
    ASSERT_NE(software_, nullptr);
  }
  void TearDown() override {
    // The textures go before their devices.
    composer_.release_textures(scene_.frames);
  }

  GpuDevice::Picture compose(GpuDevice& device) {
    composer_.compose(scene_.scene, scene_.frames, device, 0, 0);
    return device.read_back_buffer();
  }
  gfx::Frame& pattern(std::int32_t number, std::int32_t w, std::int32_t h, std::int32_t bits, std::int32_t mode,
                      std::uint32_t seed) {
    gfx::Frame& f = scene_.frame(number, w, h, bits, mode);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const std::uint32_t v = static_cast<std::uint32_t>(x * 37 + y * 101) * 2654435761u + seed;
        set(f, x, y, bits == 8 ? (v >> 24) : v ^ (v >> 13));
      }
    return f;
  }

  HeadlessPlatform headless_;
  std::unique_ptr<Platform> sdl_;
  WindowHandle window_ = kNoWindow;
  std::unique_ptr<GpuDevice> gl_, software_;
  screen::Direct3DComposer composer_;
  screen::testing::SceneFixture scene_;  // last: its frames go while the composer exists
};

TEST_F(GlGpuDeviceTest, DrawsTheSceneTheSoftwareDeviceDraws) {
  const GpuCaps caps = gl_->caps();
  EXPECT_GE(caps.max_texture_width, 1024);
  EXPECT_TRUE(caps.border_addressing);
  EXPECT_EQ(caps.texture_stages, kMaxTextureStages);

  // The background with key pixels, which let the clear colour through.
  gfx::Frame& back = pattern(0, kWidth, kHeight, 32, 0, 1);
  for (std::int32_t x = 0; x < kWidth; x += 3) set(back, x, x % kHeight, 0x0000FF00);
  scene_.show(0, {.frame = 0, .src_w = kWidth, .src_h = kHeight, .priority = 0});
  // Per-pixel alpha, the sprite's own alpha, and a part beyond the left edge.
  pattern(1, 24, 16, 32, 2, 2);
  scene_.show(1, {.frame = 1, .src_x = 2, .src_y = 1, .src_w = 20, .src_h = 12, .x = -6, .y = 3, .priority = 1,
                  .flags = kOwnAlpha | (200u << 8)});
  // Additive, hard light, an 8-bit alpha texture.
  pattern(2, 16, 16, 32, 0, 3);
  scene_.show(2, {.frame = 2, .src_w = 16, .src_h = 16, .x = 30, .y = 20, .priority = 2,
                  .flags = kOwnAlpha | (160u << 8) | (1u << 16)});
  scene_.show(3, {.frame = 2, .src_w = 16, .src_h = 16, .x = 40, .y = 4, .priority = 3,
                  .flags = kOwnAlpha | (255u << 8) | (7u << 16)});
  pattern(3, 12, 10, 8, 0, 4);
  scene_.show(4, {.frame = 3, .src_w = 12, .src_h = 10, .x = 4, .y = 30, .priority = 4});
  // A mask with a bias and a doubling stage.
  pattern(4, 16, 12, 32, 0, 5);
  pattern(5, 16, 12, 8, 0, 6);
  screen::Sprite& masked =
      scene_.show(5, {.frame = 4, .src_w = 16, .src_h = 12, .x = 44, .y = 32, .priority = 5});
  masked.mask_frame = 5;
  masked.mask_base = 10;
  masked.mask_offset = 3;
  masked.mask_gain = 2;

  const GpuDevice::Picture expected = compose(*software_);
  composer_.release_textures(scene_.frames);
  const GpuDevice::Picture drawn = compose(*gl_);
  ASSERT_EQ(drawn.width, kWidth);
  ASSERT_EQ(drawn.height, kHeight);
  ASSERT_EQ(drawn.pixels.size(), expected.pixels.size());
  int differing = 0;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const std::uint32_t g = drawn.pixels[static_cast<std::size_t>(y * kWidth + x)];
      const std::uint32_t s = expected.pixels[static_cast<std::size_t>(y * kWidth + x)];
      for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>(gfx::channel(g, shift)) - static_cast<int>(gfx::channel(s, shift));
        if (std::abs(d) > 1 && ++differing <= 10)
          ADD_FAILURE() << "at " << x << "," << y << ": GL " << std::hex << g << ", software " << s;
      }
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(gl_->present({}), GpuResult::Ok);
  EXPECT_EQ(gl_->present({{0, 0, 8, 8}, {40, 40, 64, 48}}), GpuResult::Ok);
  EXPECT_EQ(gl_->present_enlarged({8, 8, 40, 32}, 2, 0, 0), GpuResult::Ok);
}

// The scene both composers draw alike: the GL back buffer against the software composer's
// picture, as the headless device is checked in tests/screen.
TEST_F(GlGpuDeviceTest, DrawsWhatTheSoftwareComposerDraws) {
  screen::testing::SceneFixture agreement;
  screen::testing::build_agreement_scene(agreement);
  const std::unique_ptr<gfx::Frame> expected = screen::testing::compose_agreement_software(agreement);
  composer_.compose(agreement.scene, agreement.frames, *gl_, 0, 0);
  screen::testing::expect_pictures_agree(*expected, gl_->read_back_buffer());
  composer_.release_textures(agreement.frames);
}

TEST_F(GlGpuDeviceTest, ResetGivesANewBackBufferAndTheDefaultStates) {
  EXPECT_EQ(gl_->test_cooperative_level(), GpuResult::Ok);
  ASSERT_EQ(gl_->reset({32, 16, true, true}), GpuResult::Ok);
  const GpuDevice::Picture cleared = gl_->read_back_buffer();
  EXPECT_EQ(cleared.width, 32);
  EXPECT_EQ(cleared.height, 16);
  gl_->set_viewport(8, 4, 4, 2);
  gl_->clear(0xFF123456);
  const GpuDevice::Picture p = gl_->read_back_buffer();
  for (std::int32_t y = 0; y < 16; ++y)
    for (std::int32_t x = 0; x < 32; ++x) {
      const bool inside = x >= 8 && x < 12 && y >= 4 && y < 6;
      EXPECT_EQ(p.pixels[static_cast<std::size_t>(y * 32 + x)] & 0x00FFFFFF, inside ? 0x123456u : 0u) << x << "," << y;
    }
  EXPECT_EQ(gl_->create_texture(gl_->caps().max_texture_width + 1, 1), nullptr);
}

// The display's black fill of a window the device draws into goes through the device: the
// window goes black, the back buffer keeps its picture, and the device draws into its
// viewport as before.
TEST_F(GlGpuDeviceTest, BlackeningTheWindowLeavesTheBackBufferAndTheViewport) {
  gl_->clear(0xFF123456);
  ASSERT_EQ(gl_->present({}), GpuResult::Ok);
  sdl_->display().fill_black(window_, {0, 0, kWidth, kHeight});
  const GpuDevice::Picture kept = gl_->read_back_buffer();
  for (const std::uint32_t p : kept.pixels) ASSERT_EQ(p & 0x00FFFFFF, 0x123456u);
  gl_->set_viewport(2, 1, 3, 2);
  gl_->clear(0xFF00FF00);
  const GpuDevice::Picture p = gl_->read_back_buffer();
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(p.pixels[static_cast<std::size_t>(y * kWidth + x)] & 0x00FFFFFF, inside ? 0x00FF00u : 0x123456u)
          << x << "," << y;
    }
}

}  // namespace
}  // namespace kobu::platform

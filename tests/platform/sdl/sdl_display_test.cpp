// The SDL display's transfers, on a real video driver: the GDI-like copy into the window
// surface and the DirectDraw-like surfaces through SDL_Renderer, read back as the window's
// kept picture.
#include "platform/sdl/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace kobu::platform {
namespace {

// Gives each cell of the 8 by 4 test picture its own opaque colour, so a misplaced pixel shows up
// as a wrong value. At x = 7 the product is 280, which spills into the alpha bits that are already
// set and leaves red 24, still unlike the other columns. The constant low byte keeps even
// colour(0, 0) apart from black.
std::uint32_t colour(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(x * 40) << 16 | static_cast<std::uint32_t>(y * 60) << 8 | 0x11;
}

class SdlDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL's software paths: Mesa keeps allocations of every GL context it makes, which the
    // leak checker would report against these tests.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    PlatformOptions options;
    options.app_data_dir = ::testing::TempDir() + "kobu_sdl_app_data";
    options.config_dir = ::testing::TempDir() + "kobu_sdl_config";
    // The hints above must be set before this point, since SDL consults them when it creates
    // window surfaces and renderers.
    platform_ = make_sdl_platform(options);
    ASSERT_NE(platform_, nullptr) << "no video driver; run through ctest, which provides one";
    ASSERT_TRUE(platform_->windows().register_class({"KobuDisplayTest", {}, 0}));
    WindowParams params;
    params.class_name = "KobuDisplayTest";
    params.style = WS_VISIBLE;
    params.width = 32;
    params.height = 16;
    window_ = platform_->windows().create_window(params);
    ASSERT_NE(window_, kNoWindow);
    // Stored row by row, so pixel (x, y) sits at index y * 8 + x.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) picture_.push_back(colour(x, y));
  }

  sdl::SdlDisplay& display() { return dynamic_cast<sdl::SdlDisplay&>(platform_->display()); }
  // The window's pixel as the display kept it.
  std::uint32_t kept(int x, int y) {
    Size size;
    const std::vector<std::uint32_t>& p = display().kept_picture(size);
    EXPECT_EQ(size, (Size{32, 16}));
    // A picture of the wrong size fails the check above without stopping the test, so this return
    // keeps the index below in bounds.
    if (p.size() != 32u * 16u) return 0xDEADBEEF;
    // Alpha is forced to opaque so that only red, green and blue decide a comparison with
    // colour().
    return p[static_cast<std::size_t>(y * 32 + x)] | 0xFF000000u;
  }

  std::unique_ptr<Platform> platform_;
  WindowHandle window_ = kNoWindow;
  std::vector<std::uint32_t> picture_;
};

TEST_F(SdlDisplayTest, GdiTransferMagnifiesARegionIntoTheWindow) {
  display().fill_black(window_, {0, 0, 32, 16});
  const PictureView view{picture_.data(), 8, 8, 4};
  display().transfer(window_, view, {2, 1, 3, 2}, {10, 5, 6, 4});
  display().keep_window_picture(window_);
  EXPECT_EQ(kept(10, 5), colour(2, 1));
  EXPECT_EQ(kept(11, 6), colour(2, 1));
  // The 3 by 2 region doubles to 6 by 4: target x 12 is (12 - 10) / 2 = 1 column into the source,
  // giving x 3.
  EXPECT_EQ(kept(12, 5), colour(3, 1));
  EXPECT_EQ(kept(15, 8), colour(4, 2));
  // The target covers columns 10 to 15, so its neighbours 16 and 9 must keep the black fill.
  EXPECT_EQ(kept(16, 5), 0xFF000000u);
  EXPECT_EQ(kept(9, 5), 0xFF000000u);
}

TEST_F(SdlDisplayTest, DirectDrawSurfacesReachTheWindow) {
  // Starts as a failure so that the check below passes only if the call reports success itself.
  DrawResult result = kDrawFailed;
  std::unique_ptr<DirectDraw> direct_draw = display().create_direct_draw(result);
  ASSERT_EQ(result, kDrawOk);
  ASSERT_EQ(direct_draw->set_cooperative_level(window_, CooperativeLevel::Normal), kDrawOk);
  std::unique_ptr<PrimarySurface> primary;
  std::unique_ptr<BackSurface> back;
  ASSERT_EQ(direct_draw->create_primary_surface(primary), kDrawOk);
  ASSERT_EQ(direct_draw->create_back_surface(8, 4, back), kDrawOk);
  SurfaceLock lock;
  ASSERT_EQ(back->lock(lock), kDrawOk);
  ASSERT_EQ(lock.format.bits, 32);  // the desktops here run at 24 or 32 bits
  // Rows are copied one at a time because the pitch may exceed the 32 bytes that 8 four-byte
  // pixels take.
  for (int y = 0; y < 4; ++y) std::memcpy(lock.pixels + y * lock.pitch, &picture_[static_cast<std::size_t>(y * 8)], 32);
  back->unlock();
  // The primary surface is addressed in screen coordinates, so the window's client origin is added
  // to reach window pixel (3, 2).
  const Point origin = display().client_origin(window_);
  ASSERT_EQ(primary->blit(*back, {0, 0, 8, 4}, {origin.x + 3, origin.y + 2, 8, 4}, window_), kDrawOk);
  display().keep_window_picture(window_);
  EXPECT_EQ(kept(3, 2), colour(0, 0));
  // Unscaled, the last source pixel (7, 3) lands at (3 + 7, 2 + 3).
  EXPECT_EQ(kept(10, 5), colour(7, 3));
  EXPECT_EQ(kept(2, 2), 0xFF000000u);
  EXPECT_EQ(kept(11, 5), 0xFF000000u);
}

// Without the tests' hints, as the program runs: the game's framed window (made for OpenGL)
// still gets its pictures without OpenGL. SDL would back the GDI-like window surface with a
// renderer of its own (an OpenGL texture where there is OpenGL), and the DirectDraw-like
// surfaces would go through the OpenGL renderer; with a software OpenGL either costs a large
// share of a core for every frame.
TEST(SdlPresenters, DrawTheFramedWindowWithoutOpenGL) {
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  PlatformOptions options;
  options.app_data_dir = ::testing::TempDir() + "kobu_sdl_app_data";
  options.config_dir = ::testing::TempDir() + "kobu_sdl_config";
  std::unique_ptr<Platform> platform = make_sdl_platform(options);
  ASSERT_NE(platform, nullptr) << "no video driver; run through ctest, which provides one";
  ASSERT_TRUE(platform->windows().register_class({"KobuPresenterTest", {}, 0}));
  auto& display = dynamic_cast<sdl::SdlDisplay&>(platform->display());
  WindowParams params;
  params.class_name = "KobuPresenterTest";
  params.style = WS_VISIBLE | WS_CAPTION;
  params.width = 32;
  params.height = 16;
  const WindowHandle gdi_window = platform->windows().create_window(params);
  ASSERT_NE(gdi_window, kNoWindow);
  const std::vector<std::uint32_t> picture(8 * 4, 0xFF336699u);
  display.transfer(gdi_window, {picture.data(), 8, 8, 4}, {0, 0, 8, 4}, {0, 0, 8, 4});
  EXPECT_EQ(SDL_GetRenderer(display.windows().sdl_window(gdi_window)), nullptr);

  const WindowHandle draw_window = platform->windows().create_window(params);
  ASSERT_NE(draw_window, kNoWindow);
  DrawResult result = kDrawFailed;
  std::unique_ptr<DirectDraw> direct_draw = display.create_direct_draw(result);
  ASSERT_EQ(result, kDrawOk);
  ASSERT_EQ(direct_draw->set_cooperative_level(draw_window, CooperativeLevel::Normal), kDrawOk);
  std::unique_ptr<PrimarySurface> primary;
  ASSERT_EQ(direct_draw->create_primary_surface(primary), kDrawOk);
  SDL_Renderer* renderer = SDL_GetRenderer(display.windows().sdl_window(draw_window));
  ASSERT_NE(renderer, nullptr);
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
  EXPECT_STREQ(info.name, "software");
}

// Only a window a GPU device will draw into is made for OpenGL (which loads the driver); on a
// driver without OpenGL none is.
TEST(SdlPresenters, OnlyTheGpuDevicesWindowIsMadeForOpenGL) {
  PlatformOptions options;
  options.app_data_dir = ::testing::TempDir() + "kobu_sdl_app_data";
  options.config_dir = ::testing::TempDir() + "kobu_sdl_config";
  std::unique_ptr<Platform> platform = make_sdl_platform(options);
  ASSERT_NE(platform, nullptr) << "no video driver; run through ctest, which provides one";
  ASSERT_TRUE(platform->windows().register_class({"KobuPresenterTest", {}, 0}));
  auto& display = dynamic_cast<sdl::SdlDisplay&>(platform->display());
  WindowParams params;
  params.class_name = "KobuPresenterTest";
  params.style = WS_VISIBLE | WS_CAPTION;
  const WindowHandle plain = platform->windows().create_window(params);
  params.for_gpu_device = true;
  const WindowHandle gpu = platform->windows().create_window(params);
  ASSERT_NE(plain, kNoWindow);
  ASSERT_NE(gpu, kNoWindow);
  auto made_for_opengl = [&](WindowHandle w) {
    return (SDL_GetWindowFlags(display.windows().sdl_window(w)) & SDL_WINDOW_OPENGL) != 0;
  };
  EXPECT_FALSE(made_for_opengl(plain));
  EXPECT_EQ(made_for_opengl(gpu), std::string(SDL_GetCurrentVideoDriver()) == "x11");
}

}  // namespace
}  // namespace kobu::platform

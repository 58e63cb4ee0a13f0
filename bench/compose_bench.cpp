// Composing the screen, in frames per second: a 640 × 480 scene of a full-screen head
// sprite and 32 sprites in front of it (opaque, keyed, per-pixel alpha, scaled with and
// without own alpha, rotated), through the software composer (the whole screen pending
// every frame), and through the Direct3D-class composer on the headless software device
// and on the OpenGL device of the SDL platform. The frames are uploaded into textures
// before the timed loop, as a game's are once it runs; the software device and the
// software composer finish within the call, the OpenGL device only when something waits
// for it, so its frames are presented too. Rates are per second of wall-clock time, as
// Mesa's rasteriser runs on threads of its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>

#include "base/settings.h"
#include "bench/frame_bench_support.h"
#include "platform/headless/headless_platform.h"
#include "screen/direct3d_composer.h"
#include "screen/scene.h"
#include "screen/software_composer.h"
#include "screen/sprite_list.h"
#ifdef KOBU_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

using kobu::bench::kHeight;
using kobu::bench::kWidth;
using kobu::screen::Sprite;

constexpr int kSprites = 32;
constexpr int kSpriteWidth = 128, kSpriteHeight = 96;

void fps(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// Half of the keyed frame is the green key, in 16 × 16 chequerboard tiles.
std::unique_ptr<kobu::gfx::Frame> keyed_frame() {
  auto frame = kobu::bench::patterned_frame(32, 0, kSpriteWidth, kSpriteHeight);
  for (int y = 0; y < kSpriteHeight; ++y)
    for (int x = 0; x < kSpriteWidth; ++x)
      if (((x / 16) + (y / 16)) % 2 == 0) {
        const std::uint32_t key = 0x0000FF00;
        std::memcpy(kobu::gfx::pixel_address(*frame, x, y), &key, 4);
      }
  return frame;
}

// The scene and its frames: slot 0 the head's picture, 1 opaque, 2 keyed, 3 with alpha.
struct ComposeScene {
  kobu::base::Settings settings;
  kobu::gfx::FrameTable frames{settings, {}};
  kobu::screen::Scene scene;

  ComposeScene() {
    frames.install(0, kobu::bench::patterned_frame(32, 0));
    frames.install(1, kobu::bench::patterned_frame(32, 0, kSpriteWidth, kSpriteHeight));
    frames.install(2, keyed_frame());
    frames.install(3, kobu::bench::patterned_frame(32, 2, kSpriteWidth, kSpriteHeight));
    scene.create_sprites(kSprites + 1);
    show(0, 0, 0, 0, kWidth, kHeight, 0);
    // Spread over the screen: eight opaque, eight keyed, eight with alpha, four scaled (two
    // of them at own alpha 128) and four rotated, the last two kinds from all three frames.
    for (int i = 0; i < kSprites; ++i) {
      const int x = (i * 97) % (kWidth - kSpriteWidth), y = (i * 61) % (kHeight - kSpriteHeight);
      const int kind = i % 4;
      Sprite& s = show(i + 1, kind == 3 ? 1 + (i / 4) % 3 : 1 + kind, x, y, kSpriteWidth, kSpriteHeight, i + 1);
      if (kind != 3) continue;
      if (i % 8 == 3) {
        s.w = kSpriteWidth * 5 / 4;
        s.h = kSpriteHeight * 3 / 2;
        if (i % 16 == 3) s.flags = kobu::screen::kOwnAlpha | (128u << 8);
      } else {
        s.angle = std::numbers::pi_v<float> / 6;
      }
    }
    scene.mark_whole_screen(kWidth, kHeight);
  }

  Sprite& show(int handle, int frame, int x, int y, int w, int h, int priority) {
    Sprite& s = scene.sprites[static_cast<std::size_t>(handle)];
    s.in_use = 1;
    s.frame_slot = &frames.slot(frame);
    s.src_w = w;
    s.src_h = h;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    kobu::screen::link_sprite(scene, s, priority);
    return s;
  }
};

void software_composer(benchmark::State& state) {
  ComposeScene s;
  auto picture = kobu::gfx::frame_create(kWidth, kHeight, 32, 0, false);
  for (auto _ : state) {
    s.scene.mark_whole_screen(kWidth, kHeight);
    kobu::screen::compose_software(s.scene, s.frames, *picture, 0, false);
    benchmark::DoNotOptimize(picture->pixels);
    benchmark::ClobberMemory();
  }
  fps(state);
}
BENCHMARK(software_composer)->Unit(benchmark::kMillisecond)->UseRealTime();

kobu::platform::WindowHandle screen_window(kobu::platform::Platform& platform) {
  platform.windows().register_class({"compose", [&platform](const kobu::platform::Message& m) {
                                       return platform.windows().default_window_procedure(m);
                                     }});
  kobu::platform::WindowParams params;
  params.class_name = "compose";
  params.title = "compose";
  params.width = kWidth;
  params.height = kHeight;
  return platform.windows().create_window(params);
}

// The composer on `device`, presenting each frame when `present`.
void run_direct3d(benchmark::State& state, kobu::platform::GpuDevice& device, bool present) {
  kobu::screen::Direct3DComposer composer;
  {
    ComposeScene s;
    composer.compose(s.scene, s.frames, device, 0, 0);
    for (auto _ : state) {
      composer.compose(s.scene, s.frames, device, 0, 0);
      if (present) device.present({});
    }
    // The textures go before the frames, the device after them.
    composer.release_textures(s.frames);
  }
  fps(state);
}

void direct3d_software_device(benchmark::State& state) {
  kobu::platform::HeadlessPlatform platform;
  const kobu::platform::WindowHandle window = screen_window(platform);
  std::unique_ptr<kobu::platform::GpuDevice> device =
      platform.gpu()->create_device(window, {kWidth, kHeight, true, true});
  if (!device) return state.SkipWithError("the software device could not be made");
  run_direct3d(state, *device, false);
}
BENCHMARK(direct3d_software_device)->Unit(benchmark::kMillisecond)->UseRealTime();

// Needs a display: run under xvfb-run, or with SDL_VIDEODRIVER=offscreen.
void direct3d_opengl_device(benchmark::State& state) {
#ifdef KOBU_WITH_SDL
  std::unique_ptr<kobu::platform::Platform> sdl = kobu::platform::make_sdl_platform({});
  if (!sdl || !sdl->gpu()) return state.SkipWithError("no display for SDL");
  const kobu::platform::WindowHandle window = screen_window(*sdl);
  std::unique_ptr<kobu::platform::GpuDevice> device =
      sdl->gpu()->create_device(window, {kWidth, kHeight, true, true});
  if (!device) return state.SkipWithError("no OpenGL 3.3 context on this display");
  run_direct3d(state, *device, true);
#else
  state.SkipWithError("built without the SDL platform");
#endif
}
BENCHMARK(direct3d_opengl_device)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

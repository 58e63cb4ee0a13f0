#pragma once
// A headless runtime with its main window made as the program makes it and the display
// started for one back end, plus a picture shown by one sprite.
#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/runtime.h"
#include "host/window_procedure.h"
#include "platform/headless/headless_platform.h"
#include "screen/sprite_list.h"

namespace kobu::screen::testing {

enum class Backend { Gdi, DirectDraw, Direct3D };

// The colour the test picture has at (x, y): every pixel different nearby.
inline std::uint32_t pattern(std::int32_t x, std::int32_t y) {
  return (static_cast<std::uint32_t>(x * 7) & 0xFF) << 16 | (static_cast<std::uint32_t>(y * 5) & 0xFF) << 8 |
         (static_cast<std::uint32_t>(x ^ y) & 0xFF);
}

struct DisplayFixture {
  platform::HeadlessPlatform platform;
  engine::Runtime runtime{platform};
  Display& display = runtime.display;
  platform::WindowHandle window = platform::kNoWindow;

  // `configure` runs before the display starts (to make parts of it fail).
  template <typename Configure>
  DisplayFixture(Backend backend, Configure configure) {
    platform.dialogs().set_transcript(nullptr);
    base::Settings& s = runtime.settings;
    s.use_directx = backend == Backend::Gdi ? 0 : 1;
    s.use_direct3d = backend == Backend::Direct3D ? 1 : 0;
    s.directx_version = 0x40009;
    s.directx_revision = 904;
    platform.windows().register_class(
        {"KobuStageShell", [this](const platform::Message& m) { return host::window_procedure(runtime, m); }, 109});
    platform::WindowParams params;
    params.class_name = "KobuStageShell";
    params.title = "tarnwick";
    params.style = platform::WS_VISIBLE | platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX |
                   platform::WS_MAXIMIZEBOX;
    params.ex_style = platform::WS_EX_APPWINDOW;
    const platform::PixelRect client = display.initial_client_rect();
    params.x = client.x;
    params.y = client.y;
    params.width = client.width;
    params.height = client.height;
    window = runtime.state.main_window = platform.windows().create_window(params);
    platform.windows().show_window(window, platform::SW_SHOWNORMAL);
    configure(*this);
    display.init_display();
    display.set_display_mode(s.use_directx > 0 ? 32 : 0);
    pump();
  }
  explicit DisplayFixture(Backend backend) : DisplayFixture(backend, [](DisplayFixture&) {}) {}

  void pump() { base::pump_messages(platform.windows()); }

  // The screen record as the `screen` command makes it, in a window.
  void make_screen(std::int32_t width, std::int32_t height) {
    display.create_screen(width, height, 0, 4);
    runtime.scene.create_sprites(4);
    display.set_fullscreen(0);
    pump();
  }

  // Sprite 0 shows a frame of the screen's size painted with `pattern`, at the back.
  gfx::Frame& show_pattern() {
    const std::int32_t w = display.screen_width(), h = display.screen_height();
    runtime.frames.install(0, runtime.frames.create(w, h, 32, 0));
    gfx::Frame& f = *runtime.frames.at(0);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        const std::uint32_t c = pattern(x, y);
        std::memcpy(gfx::pixel_address(f, x, y), &c, 4);
      }
    Scene& scene = runtime.scene;
    const std::lock_guard<std::mutex> lock(scene.mutex);
    Sprite& s = scene.sprites[0];
    s.in_use = 1;
    s.frame_slot = &runtime.frames.slot(0);
    s.src_w = s.w = w;
    s.src_h = s.h = h;
    s.priority = 0;
    link_sprite(scene, s, 0);
    return f;
  }

  // A presentation with the region set to (x0, y0)-(x1, y1) (inclusive).
  void present_region(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    {
      const std::lock_guard<std::mutex> lock(runtime.scene.mutex);
      runtime.scene.region.reset();
      runtime.scene.region.widen(x0, y0);
      runtime.scene.region.widen(x1, y1);
    }
    runtime.state.present_request = 1;
    display.present_screen();
  }

  platform::HeadlessWindows::Window& window_record() { return *platform.windows().find(window); }
  std::uint32_t window_pixel(int x, int y) {
    const platform::HeadlessWindows::Window& w = window_record();
    return w
        .picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(w.size.width) + static_cast<std::size_t>(x)];
  }
  const std::vector<platform::HeadlessDialogs::Record>& boxes() { return platform.dialogs().boxes(); }
};

}  // namespace kobu::screen::testing

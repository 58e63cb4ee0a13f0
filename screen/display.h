#pragma once
// The display back end: chooses Direct3D, DirectDraw or GDI at start-up (falling back when
// the first ones are missing), owns the screen record, places the main window, switches
// between window and full screen, and presents the composed screen each round.
//
// Full screen wants a display mode of exactly the screen's size. Today's desktops rarely
// offer one (a 640 × 480 game on a 1920 × 1080 panel), so when there is none the desktop's
// own mode is used instead: the screen is shown centred in it, enlarged by the largest
// whole factor that fits (Direct3D composes it at its own size and the device enlarges it
// as it presents), and the mouse is mapped back to screen coordinates. The failure warnings
// are left for a screen larger than the desktop.
//
// Implemented in display.cpp (start-up, depth mode, screen record, shutdown),
// display_surfaces.cpp (surfaces and device), display_fullscreen.cpp (window and full-screen
// switching), display_window.cpp (window placement) and present_screen.cpp (the
// presentation cycle and the transfers).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/host_state.h"
#include "base/settings.h"
#include "gfx/frame_table.h"
#include "platform/display.h"
#include "platform/gpu_device.h"
#include "platform/platform.h"
#include "screen/direct3d_composer.h"
#include "screen/display_control.h"
#include "screen/display_state.h"
#include "screen/display_transfer.h"
#include "screen/movie_window.h"
#include "screen/scene.h"
#include "screen/screen_record.h"
#include "screen/sprite.h"

namespace kobu::screen {

class Display final : public DisplayControl {
 public:
  // `gpu` is the Direct3D-class system (null when the platform has none).
  Display(platform::Platform& platform, platform::GpuSystem* gpu, base::Settings& settings, base::HostState& host,
          base::Diagnostics& diagnostics, Scene& scene, gfx::FrameTable& frames);
  ~Display() override;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Start-up, once the main window exists: the back end and its fall-backs, then the depth
  // (value & 0xF0) and full-screen (value & 0x0F) modes.
  void init_display();
  void set_display_mode(std::int32_t value);
  // Where the main window's client area starts out (before any screen exists).
  platform::PixelRect initial_client_rect();

  // DisplayControl.
  bool screen_exists() const override { return screen_ != nullptr; }
  bool create_screen(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t sprite_count) override;
  std::int32_t resize_screen(std::int32_t width, std::int32_t height, std::int32_t depth) override;
  std::int32_t set_fullscreen(std::int32_t mode) override;
  std::int32_t fullscreen() const override { return state_.fullscreen; }
  // A configuration that does not say full screen (none read yet, or a stray value) means
  // a window: the first change must happen, since it makes the Direct3D device.
  std::int32_t configured_fullscreen() const override { return settings_.configured_fullscreen == 1 ? 1 : 0; }
  void refresh_fullscreen_offsets() override;
  DisplayKind kind() const override;
  std::int32_t display_depth() const override { return state_.display_depth; }
  std::int32_t screen_width() const override { return state_.screen_width; }
  std::int32_t screen_height() const override { return state_.screen_height; }
  void show_maximized() override;

  // The presentation cycle (after every main-loop round and when the window paints).
  void present_screen();
  // The movie's video window, while there is a movie player (null otherwise).
  void set_movie_window(MovieWindow* movie) { movie_ = movie; }
  // Where the video window of a movie goes in the client area: `requested` (x < 0 for the
  // movie's `native` size, centred in the display or the game screen).
  platform::PixelRect movie_area(const platform::PixelRect& requested, platform::Size native);
  // Before a movie runs: the Direct3D back end rebuilds its surfaces.
  void prepare_for_movie();
  bool movie_in_window() const;
  // The window procedure's repaint: the whole screen again.
  void paint();
  void place_window();
  void blacken_window();
  // The window lost the focus (another program came to the front); when it gets it again,
  // a full-screen display takes the screen back.
  void focus_lost() { focus_lost_ = state_.fullscreen == 1 && !state_.switching; }
  void reenter_fullscreen();
  bool switching() const { return state_.switching; }

  // Shutdown: every texture, surface, device and DirectX object goes (the window's picture
  // is kept for a screenshot); then, after the rest is released, the desktop's own mode.
  void release_display();
  // Makes the platform keep what the window shows now (a screenshot is written from it):
  // Direct3D's picture is drawn once more, unshown, as it is not kept by the device.
  void keep_window_picture();
  void restore_desktop_mode_at_exit();

  const DisplayState& state() const { return state_; }
  const Screen* screen() const { return screen_.get(); }
  platform::GpuDevice* device() const { return device_.get(); }

 private:
  bool uses_direct3d() const { return settings_.use_directx > 0 && settings_.use_direct3d != 0; }
  bool uses_direct_draw() const { return settings_.use_directx > 0 && settings_.use_direct3d == 0; }
  platform::WindowHandle window() const { return host_.main_window; }
  platform::Display& platform_display() { return platform_.display(); }

  // display.cpp
  void set_depth_mode(std::int32_t mode);
  bool shape_screen(std::int32_t width, std::int32_t height, std::int32_t depth);
  void warn(const std::string& text, const char* caption_utf8);
  void plain_box(const std::string& text, const char* caption);
  void publish();

  // display_surfaces.cpp
  bool create_surfaces();
  void release_surfaces();
  bool create_direct_draw_surfaces();
  bool init_window();
  bool init_full(std::int32_t width, std::int32_t height);
  bool make_device(const platform::GpuPresentParameters& params, const char* caption);
  bool recreate_display();
  bool check_surfaces();

  // display_fullscreen.cpp
  std::int32_t change_fullscreen(std::int32_t mode);
  bool enter_fullscreen_directx();
  bool enter_fullscreen_direct3d();
  bool enter_fullscreen_direct_draw();
  bool enter_fullscreen_gdi();
  void pump_and_wait();

  // display_window.cpp
  platform::PixelRect window_rect();
  void update_placement();

  // present_screen.cpp
  // Where the Direct3D back end draws the screen in its back buffer: at the centring offset.
  platform::GpuRect screen_place() const;
  void transfer(const UpdateRegion& region);
  void transfer_direct3d();
  void transfer_direct_draw(const UpdateRegion& region);
  void transfer_gdi(const UpdateRegion& region);
  // With a movie in the window: the back buffer's parts around it (otherwise none, which
  // presents it whole).
  std::vector<platform::GpuRect> window_bands();
  // The video window's rectangle moved by `origin`.
  platform::PixelRect video_area_at(platform::Point origin) const;

  platform::Platform& platform_;
  platform::GpuSystem* const gpu_system_;
  base::Settings& settings_;
  base::HostState& host_;
  base::Diagnostics& diagnostics_;
  Scene& scene_;
  gfx::FrameTable& frames_;

  DisplayState state_;
  std::unique_ptr<Screen> screen_;
  // The Direct3D object is the platform's GPU system once start-up chose it; the device and
  // its presentation parameters follow.
  platform::GpuSystem* direct3d_ = nullptr;
  std::unique_ptr<platform::GpuDevice> device_;
  platform::GpuPresentParameters present_parameters_;
  std::unique_ptr<platform::DirectDraw> direct_draw_;
  Direct3DComposer composer_;
  // The main window's styles when the display first saw it: what leaving full screen (or
  // failing to enter it) restores.
  platform::WindowStyles saved_styles_;
  bool released_ = false;
  bool focus_lost_ = false;
  MovieWindow* movie_ = nullptr;
};

// The parts of a width × height area around `movie` (above, below, left, right), each
// clipped to the area; empty parts are left out.
std::vector<platform::PixelRect> movie_bands(const platform::PixelRect& movie, std::int32_t width,
                                             std::int32_t height);
// The parts of the transfer `at` (its destination magnified `scale` times) outside `movie`
// (in the destination's coordinates).
std::vector<TransferRects> around(const TransferRects& at, const platform::PixelRect& movie, std::int32_t scale);

}  // namespace kobu::screen

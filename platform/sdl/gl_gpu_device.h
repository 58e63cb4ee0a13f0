#pragma once
// The GPU device of the SDL platform: an OpenGL 3.3 core context on the main window. The
// back buffer is a framebuffer object of the client size the game sees; presenting draws it
// to the window, enlarged as the window shows the client area, with the movies' video areas
// over it, and swaps. The window must be the device's alone (no window surface, no SDL
// renderer) while the device exists. The device is lost only when the GL context is.
#include <memory>
#include <set>
#include <vector>

#include "platform/display.h"
#include "platform/gpu_device.h"
#include "platform/movie/video_areas.h"

struct SDL_Window;

namespace kobu::platform::sdl {

class SdlWindowSystem;

// A device as the window system sees its window: it can show its last presentation again
// (with the movies' pictures of the moment), and black out part of the window as painting
// the window's device context would, leaving the back buffer as it is.
class GlWindowDevice {
 public:
  virtual void show_again() = 0;
  virtual SDL_Window* sdl_window() const = 0;
  // `area` is in the client coordinates the game sees.
  virtual void fill_window_black(const PixelRect& area) = 0;

 protected:
  ~GlWindowDevice() = default;
};

class GlGpuSystem final : public GpuSystem {
 public:
  // The devices show `video_areas` (null for none) over the window, as child windows would.
  GlGpuSystem(SdlWindowSystem& windows, VideoAreas* video_areas) : windows_(windows), video_areas_(video_areas) {}

  // The display's modes of four bytes a pixel, smallest first, as the system lists them.
  std::vector<GpuDisplayMode> adapter_modes() override;
  GpuDisplayMode current_mode() override;
  // Null when the window has no OpenGL 3.3 core context to offer (SDL's dummy driver, for
  // one), with the reason on stderr.
  std::unique_ptr<GpuDevice> create_device(WindowHandle window, const GpuPresentParameters& params) override;

  // Every device presents its last picture again: a playing movie moves on while the game's
  // screen stays as it is.
  void show_again();
  // Black over `area` (client coordinates) of a window a device draws into: the window shows
  // the device's last presentation with the black over it until the next one. False when no
  // device draws into the window.
  bool fill_window_black(SDL_Window* window, const PixelRect& area);
  void add_device(GlWindowDevice* device) { devices_.insert(device); }
  void remove_device(GlWindowDevice* device) { devices_.erase(device); }

 private:
  SdlWindowSystem& windows_;
  VideoAreas* video_areas_;
  std::set<GlWindowDevice*> devices_;
};

}  // namespace kobu::platform::sdl

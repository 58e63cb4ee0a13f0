#pragma once
// The GPU device of the SDL platform: an OpenGL 3.3 core context on the main window. The
// back buffer is a framebuffer object of the screen's size; presenting draws it to the
// window and swaps. The window must be the device's alone (no window surface, no SDL
// renderer) while the device exists. The device is lost only when the GL context is.
#include <memory>
#include <vector>

#include "platform/gpu_device.h"

namespace kobu::platform::sdl {

class SdlWindowSystem;

class GlGpuSystem final : public GpuSystem {
 public:
  explicit GlGpuSystem(SdlWindowSystem& windows) : windows_(windows) {}

  // The display's modes of four bytes a pixel, smallest first, as the system lists them.
  std::vector<GpuDisplayMode> adapter_modes() override;
  GpuDisplayMode current_mode() override;
  // Null when the window has no OpenGL 3.3 core context to offer (SDL's dummy driver, for
  // one), with the reason on stderr.
  std::unique_ptr<GpuDevice> create_device(WindowHandle window, const GpuPresentParameters& params) override;

 private:
  SdlWindowSystem& windows_;
};

}  // namespace kobu::platform::sdl

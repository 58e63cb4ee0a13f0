#pragma once
// The GPU device of the headless platform: a back buffer in memory drawn by the software
// rasteriser, presented into the window's picture (the one --screenshot writes). Tests can
// make it lost, refuse to be made, or offer other modes and capabilities.
#include <memory>
#include <optional>
#include <vector>

#include "platform/display.h"
#include "platform/gpu_device.h"
#include "platform/headless/headless_windows.h"
#include "platform/headless/software_rasteriser.h"

namespace kobu::platform {

class SoftwareGpuSystem;

class SoftwareGpuDevice final : public GpuDevice {
 public:
  SoftwareGpuDevice(SoftwareGpuSystem& system, WindowHandle window, const GpuPresentParameters& params,
                    const GpuCaps& caps);
  ~SoftwareGpuDevice() override;

  GpuResult reset(const GpuPresentParameters& params) override;
  GpuResult test_cooperative_level() override;
  void set_viewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
  void clear(std::uint32_t argb) override;
  GpuResult present(const std::vector<GpuRect>& rects) override;
  GpuResult present_enlarged(const GpuRect& source, std::int32_t scale, std::int32_t x, std::int32_t y) override;

  GpuCaps caps() const override { return caps_; }
  std::unique_ptr<GpuTexture> create_texture(std::int32_t width, std::int32_t height) override;
  void begin_scene() override { in_scene_ = true; }
  void end_scene() override { in_scene_ = false; }
  void set_alpha_blend(bool enabled) override { state_.alpha_blend = enabled; }
  void set_blend_factors(GpuBlendFactor source, GpuBlendFactor destination) override;
  void set_sampler(std::int32_t stage, const GpuSampler& sampler) override;
  void set_texture_factor(std::uint32_t argb) override { state_.texture_factor = argb; }
  void set_stage(std::int32_t stage, const GpuStage& setup) override;
  void set_texture(std::int32_t stage, GpuTexture* texture) override;
  void draw_triangle_strip(std::span<const GpuVertex> vertices, std::int32_t coordinate_pairs) override;
  Picture read_back_buffer() override;

  // The device is taken away, as by another program going full screen: presenting
  // reports DeviceLost until it is reset.
  void lose() { lost_ = true; }
  const GpuPresentParameters& parameters() const { return params_; }
  // False when the back buffer asked for at creation was too large to make.
  bool made() const { return made_; }

 private:
  bool apply_parameters();
  bool back_buffer_pixel(int x, int y, std::uint32_t& argb) const;

  SoftwareGpuSystem& system_;
  WindowHandle window_;
  GpuPresentParameters params_;
  GpuCaps caps_;
  bool owns_display_mode_ = false;  // full screen changed the display mode
  PixelImage back_buffer_;
  RasterState state_;
  bool in_scene_ = false;
  bool lost_ = false;
  bool made_ = false;
};

// Devices for headless windows. The adapter's modes are the 32-bit modes of the headless
// display, unless a test gives others.
class SoftwareGpuSystem final : public GpuSystem {
 public:
  SoftwareGpuSystem(HeadlessWindows& windows, Display& display) : windows_(windows), display_(display) {}

  std::vector<GpuDisplayMode> adapter_modes() override;
  GpuDisplayMode current_mode() override;
  // Null when the window does not exist or creation was made to fail.
  std::unique_ptr<GpuDevice> create_device(WindowHandle window, const GpuPresentParameters& params) override;

  void set_adapter_modes(std::vector<GpuDisplayMode> modes) { modes_ = std::move(modes); }
  void set_creation_fails(bool fails) { creation_fails_ = fails; }
  // The capabilities of the devices made from now on.
  void set_caps(const GpuCaps& caps) { caps_ = caps; }
  static GpuCaps default_caps();
  // The device made last, while it exists (for tests).
  SoftwareGpuDevice* last_device() const { return last_device_; }

  HeadlessWindows& windows() { return windows_; }
  Display& display() { return display_; }
  void device_destroyed(const SoftwareGpuDevice* device) {
    if (last_device_ == device) last_device_ = nullptr;
  }

 private:
  static constexpr std::int32_t kRefreshRate = 60;

  HeadlessWindows& windows_;
  Display& display_;
  std::optional<std::vector<GpuDisplayMode>> modes_;
  GpuCaps caps_ = default_caps();
  bool creation_fails_ = false;
  SoftwareGpuDevice* last_device_ = nullptr;
};

}  // namespace kobu::platform

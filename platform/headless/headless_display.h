#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display.h"
#include "platform/headless/headless_windows.h"

namespace kobu::platform {

// How the headless DirectDraw-like object behaves; tests change it to make calls fail or
// surfaces go lost.
struct HeadlessDirectDrawConfig {
  DrawResult create_result = kDrawOk;  // of making the object itself
  DrawResult cooperative_result = kDrawOk;
  DrawResult modes_result = kDrawOk;
  DrawResult set_mode_result = kDrawOk;
  DrawResult restore_mode_result = kDrawOk;
  // The primary surface fails this many times before it can be made.
  int primary_failures = 0;
  DrawResult back_result = kDrawOk;
  DrawResult blit_result = kDrawOk;  // a result other than kDrawOk copies nothing
  DrawResult restore_result = kDrawOk;
  SurfaceFormat format;  // the display's pixel format
};

// A display that exists only in memory: a desktop of 1920 × 1080 at 32 bits with the usual
// smaller modes, mode changes that are recorded and told to the main window with
// WM_DISPLAYCHANGE, and transfers that draw into the picture each headless window keeps
// (the one --screenshot saves). The window's picture is opaque: what it receives has its
// alpha byte set to 0xFF.
class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(HeadlessWindows& windows);

  std::vector<DisplayMode> display_modes() override { return modes_; }
  DisplayMode current_mode() override { return current_; }
  DisplayChange change_display_mode(WindowHandle window, const DisplayMode& mode) override;
  void restore_display_mode() override;

  FrameMetrics frame_metrics(WindowHandle /*window*/) override { return metrics_; }
  Size maximized_area() override { return {current_.width, current_.height - kTaskbarHeight}; }
  void move_window(WindowHandle window, const PixelRect& outer) override;
  WindowStyles window_styles(WindowHandle window) override;
  void set_window_styles(WindowHandle window, const WindowStyles& styles) override;
  void set_topmost(WindowHandle window, bool topmost) override;
  Point client_origin(WindowHandle window) override;

  void fill_black(WindowHandle window, const PixelRect& area) override;
  void transfer(WindowHandle window, const PictureView& picture, const PixelRect& source,
                const PixelRect& destination) override;

  std::unique_ptr<DirectDraw> create_direct_draw(DrawResult& result) override;

  // The rows a maximised window leaves to the task bar.
  static constexpr int kTaskbarHeight = 40;

  // Test controls. The modes the display offers, in enumeration order; the answer to the
  // next display-settings changes (other than Successful leaves the mode alone).
  void set_display_modes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
  void set_change_result(DisplayChange result) { change_result_ = result; }
  void set_desktop_mode(const DisplayMode& mode) { desktop_ = current_ = mode; }
  HeadlessDirectDrawConfig& direct_draw_config() { return direct_draw_; }
  // Every mode change that took effect, restores included, in order.
  const std::vector<DisplayMode>& mode_history() const { return history_; }
  // Makes every live surface report itself lost, as when another program takes the display.
  void lose_surfaces();

  // Used by the DirectDraw-like object and its surfaces.
  HeadlessWindows& windows() { return windows_; }
  void set_mode(const DisplayMode& mode);
  // Counts the losses so far: a surface made or restored before the latest one is lost.
  std::uint64_t losses() const { return losses_; }

 private:
  HeadlessWindows& windows_;
  DisplayMode desktop_{1920, 1080, 32};
  DisplayMode current_ = desktop_;
  std::vector<DisplayMode> modes_;
  DisplayChange change_result_ = DisplayChange::Successful;
  FrameMetrics metrics_{2, 2, 1, 1, 19};
  HeadlessDirectDrawConfig direct_draw_;
  std::vector<DisplayMode> history_;
  std::uint64_t losses_ = 0;
};

// Decodes a pixel of the given format into 0xFFRRGGBB (each channel's bits repeated to fill
// eight).
std::uint32_t decode_surface_pixel(std::uint32_t value, const SurfaceFormat& format);

}  // namespace kobu::platform

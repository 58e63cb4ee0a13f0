// The back end's surfaces and device: making them for the screen, releasing them, making
// the Direct3D device for a window or a full-screen mode, and checking DirectDraw's
// surfaces before each presentation.
#include "platform/text/text_encoding.h"
#include "screen/display.h"
#include "screen/display_text.h"

namespace kobu::screen {
namespace {

using platform::sjis;

// The primary surface is asked for once a second; after this many refusals the display
// goes on without one and shows nothing (each presentation skips) rather than hang.
constexpr int kPrimarySurfaceTries = 10;

// What the device creation failure box shows as the code: the generic failure.
constexpr std::uint32_t kDeviceCreationFailed = 0x80004005u;

}  // namespace

bool Display::create_surfaces() {
  if (!screen_) return false;
  bool ok = true;
  if (settings_.use_directx > 0) {
    release_surfaces();
    if (uses_direct3d()) {
      if (device_) {
        // Textures go before the reset: the device must not own any then.
        composer_.release_textures(frames_);
        device_->reset(present_parameters_);
        // In a full-screen mode larger than the screen the whole back buffer is cleared;
        // each transfer then draws on the screen's place in it only.
        const bool full = state_.fullscreen == 1 && screen_->fullscreen_width > 0;
        device_->set_viewport(0, 0, full ? screen_->fullscreen_width : state_.screen_width,
                              full ? screen_->fullscreen_height : state_.screen_height);
        device_->clear(0xFF000000);
      }
    } else if (direct_draw_) {
      ok = create_direct_draw_surfaces();
    }
  }
  gfx::Frame& picture = screen_->picture;
  picture.red_mask = gfx::kRedMask;
  picture.green_mask = gfx::kGreenMask;
  picture.blue_mask = gfx::kBlueMask;
  picture.red_shift = picture.green_shift = picture.blue_shift = 0;
  return ok;
}

bool Display::create_direct_draw_surfaces() {
  Screen& s = *screen_;
  platform::DrawResult result = direct_draw_->create_primary_surface(s.primary);
  for (int tries = 1; result != platform::kDrawOk && tries < kPrimarySurfaceTries; ++tries) {
    platform_.clock().sleep(1000);
    result = direct_draw_->create_primary_surface(s.primary);
  }
  if (result != platform::kDrawOk) s.primary.reset();
  if (s.primary) s.primary->fill_window_black(window());
  result = direct_draw_->create_back_surface(state_.screen_width, state_.screen_height, s.back);
  if (result != platform::kDrawOk) {
    warn(format_text(sjis("バックサーフェイスの作成に失敗しました(%8x)"), result), "再初期化中の警告(2)");
    s.back.reset();
    s.primary.reset();
  }
  if (s.back) s.back->fill_black();
  return shape_screen_picture(s.picture, state_.screen_width, state_.screen_height, true);
}

void Display::release_surfaces() {
  if (!screen_) return;
  screen_->primary.reset();
  screen_->back.reset();
  screen_->back_lock = {};
}

bool Display::make_device(const platform::GpuPresentParameters& params, const char* caption) {
  present_parameters_ = params;
  if (device_) {
    // A failed reset shows up as a lost device at the next presentation, which tries again.
    device_->reset(params);
    return true;
  }
  if (direct3d_) device_ = direct3d_->create_device(window(), params);
  if (!device_) {
    plain_box(format_text(sjis("Direct3D初期化に失敗しました(コード:%8x)"), kDeviceCreationFailed), caption);
    return false;
  }
  return true;
}

bool Display::init_window() {
  composer_.release_textures(frames_);
  // A new device takes the window's client size; a reset one the screen's.
  platform::GpuPresentParameters params;
  params.windowed = true;
  params.present_immediately = false;
  if (device_) {
    params.back_buffer_width = state_.screen_width;
    params.back_buffer_height = state_.screen_height;
  }
  return make_device(params, "init_window");
}

bool Display::init_full(std::int32_t width, std::int32_t height) {
  composer_.release_textures(frames_);
  platform::GpuPresentParameters params;
  params.back_buffer_width = width;
  params.back_buffer_height = height;
  params.windowed = false;
  params.present_immediately = true;
  return make_device(params, "init_full");
}

bool Display::recreate_display() {
  release_surfaces();
  if (uses_direct3d()) {
    if (!init_window()) return false;
  } else if (uses_direct_draw() && direct_draw_) {
    direct_draw_->restore_display_mode();
    direct_draw_->set_cooperative_level(window(), platform::CooperativeLevel::Normal);
    state_.display_depth = platform_display().current_mode().bits;
  }
  create_surfaces();
  return true;
}

bool Display::check_surfaces() {
  if (state_.transfer_failed) return true;
  if (!uses_direct_draw() || !screen_) return false;
  Screen& s = *screen_;
  const bool lost = (s.primary && s.primary->lost()) || (s.back && s.back->lost());
  if (!host_.present_request && lost) return true;
  if (!s.primary) return true;
  if (s.primary->lost() && s.primary->restore() == platform::kDrawOk) create_surfaces();
  if (s.back && s.back->lost() && s.back->restore() == platform::kDrawOk) return true;
  return !s.primary;
}

}  // namespace kobu::screen

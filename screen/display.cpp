/*
 * Runs the display's life from start-up to shutdown. init_display settles which back end is usable
 * by clearing flags in the shared settings, and the later steps choose their path from those
 * flags, so it has to come before them. Mode changes, creation and resizing then update one state
 * record and one screen record, rebuild the surfaces to match, and place the window again. Release
 * happens once, keeping the window's last picture before the device goes.
 */
#include "screen/display.h"

#include "platform/text/text_encoding.h"
#include "screen/display_text.h"
#include "screen/display_transfer.h"
#include "screen/window_placement.h"

namespace kobu::screen {
namespace {

using platform::sjis;

constexpr std::uint32_t kDirectX9 = 0x40009;
constexpr std::uint32_t kDirectX9cRevision = 903;

}  // namespace

Display::Display(platform::Platform& platform, platform::GpuSystem* gpu, base::Settings& settings,
                 base::HostState& host, base::Diagnostics& diagnostics, Scene& scene, gfx::FrameTable& frames)
    : platform_(platform),
      gpu_system_(gpu),
      settings_(settings),
      host_(host),
      diagnostics_(diagnostics),
      scene_(scene),
      frames_(frames) {
  // Frames hand their textures back through composer_, a member of this object, so the
  // registration may not outlast it.
  frames_.set_texture_releaser(&composer_);
}

Display::~Display() {
  // Does nothing if shutdown already released the display. The releaser is cleared only after
  // this, since releasing the textures registers composer_ again.
  release_display();
  // The frames outlive the display; their textures went with the device.
  frames_.set_texture_releaser(nullptr);
}

// The text must already be in the program's encoding, as callers pass it through sjis themselves;
// only the caption is converted here.
void Display::warn(const std::string& text, const char* caption_utf8) {
  diagnostics_.show_warning(text, sjis(caption_utf8));
}

void Display::plain_box(const std::string& text, const char* caption) {
  platform_.dialogs().message_box(window(), text, caption, platform::MB_OK);
}

// What the window procedure, the diagnostics and the mouse position read of the display.
void Display::publish() {
  // Any mode other than 1 is published as windowed.
  host_.fullscreen = state_.fullscreen == 1 ? 1 : 0;
  host_.screen_origin = {state_.centre_x, state_.centre_y};
  host_.screen_scale = state_.scale;
}

// Follows the settings as they stand now, so the answer changes once init_display clears a flag.
// With use_directx at 0 the result is Gdi even if use_direct3d is set.
DisplayKind Display::kind() const {
  if (uses_direct3d()) return DisplayKind::Direct3D9;
  if (uses_direct_draw()) return DisplayKind::DirectDraw;
  return DisplayKind::Gdi;
}

void Display::init_display() {
  // Taken before any switch to full screen, because these are the styles a failed switch puts
  // back.
  saved_styles_ = platform_display().window_styles(window());
  if (settings_.use_direct3d != 0) {
    // The revision counts only when the version is equal: 0x40009 with revision 902 is too old,
    // with 903 it passes, and 0x4000A passes with any revision.
    const bool old_directx = settings_.directx_version < kDirectX9 || (settings_.directx_version == kDirectX9 &&
                                                                       settings_.directx_revision < kDirectX9cRevision);
    // A platform without a GPU system is as good as a missing DirectX 9.0c.
    if (old_directx || !gpu_system_) {
      warn(sjis("DirectX9.0cはインストールされていません\nDirectDrawを使用します"), "初期化中の警告(0)");
      // Clearing the flag lets control fall through to the DirectDraw start-up below.
      settings_.use_direct3d = 0;
    }
  }
  if (settings_.use_direct3d != 0) {
    // Borrowed, not owned. No device is made here, so device_ can still be null after start-up.
    if (!direct3d_) direct3d_ = gpu_system_;
    return;
  }
  if (direct_draw_) return;
  platform::DrawResult result = platform::kDrawOk;
  direct_draw_ = platform_display().create_direct_draw(result);
  if (!direct_draw_) {
    warn(format_text(sjis("DirectDrawがインストールされていません(%08x)\n全画面モードは使えません"), result),
         "初期化中の警告(1)");
    // From here on kind() reports Gdi, and the DirectX branches of the other methods are skipped.
    settings_.use_directx = 0;
    return;
  }
  result = direct_draw_->set_cooperative_level(window(), platform::CooperativeLevel::Normal);
  if (result != platform::kDrawOk) {
    warn(format_text(sjis("DirectDrawの初期化で失敗しました(%08x)\n全画面モードは使えません"), result),
         "初期化中の警告(2)");
    // The DirectDraw object stays allocated, but uses_direct_draw() is now false, so
    // set_depth_mode leaves it alone.
    settings_.use_directx = 0;
  }
}

void Display::set_display_mode(std::int32_t value) {
  // A value of 0x21 gives depth mode 0x20 (32) and full-screen mode 1. The depth goes first, so
  // set_depth_mode still sees the full-screen state from before this call.
  set_depth_mode(value & 0xF0);
  set_fullscreen(value & 0x0F);
}

// Only leaving mode 32 for 0 or 16, or entering 32, touches the device and window; a change from 0
// to 16 is merely recorded.
void Display::set_depth_mode(std::int32_t mode) {
  if (mode == state_.depth_mode) return;
  // Needs both the setting and the object, since either can be absent after a failed start-up.
  const bool direct_draw = uses_direct_draw() && direct_draw_;
  if ((mode == 0 || mode == 16) && state_.depth_mode == 32) {
    if (uses_direct3d() && device_) device_->clear(0xFF000000);
    if (direct_draw) {
      platform::DrawResult result = direct_draw_->restore_display_mode();
      if (result != platform::kDrawOk) {
        warn(format_text(sjis("画面モードを戻せませんでした(%08x)"), result), "モード設定中のエラー(1)");
      } else {
        result = direct_draw_->set_cooperative_level(window(), platform::CooperativeLevel::Normal);
        if (result != platform::kDrawOk)
          warn(format_text(sjis("協調レベルの設定に失敗しました(%08x)"), result), "モード設定中のエラー(2)");
        if (screen_) {
          // The old primary surface is let go before its replacement is requested into the same
          // pointer.
          screen_->primary.reset();
          result = direct_draw_->create_primary_surface(screen_->primary);
          if (result != platform::kDrawOk)
            warn(format_text(sjis("サーフェイスの取得に失敗しました(%08x)"), result), "モード設定中の警告(3)");
          else
            screen_->primary->fill_window_black(window());
        }
      }
    }
    place_window();
  } else if (mode == 32) {
    release_surfaces();
    if (direct_draw) {
      // Exclusive access is asked for only if the display is already in full screen.
      const bool full = state_.fullscreen == 1;
      const platform::DrawResult result = direct_draw_->set_cooperative_level(
          window(), full ? platform::CooperativeLevel::ExclusiveFullscreen : platform::CooperativeLevel::Normal);
      if (result != platform::kDrawOk) {
        warn(format_text(sjis("協調レベルの設定に失敗しました(%08x)"), result),
             full ? "モード設定中の警告(5)" : "モード設定中の警告(4)");
        return;
      }
    }
    create_surfaces();
    place_window();
  }
  state_.depth_mode = mode;
}

// Steps 1 and 2 of making the screen record: the size, the display depth, and the picture
// (pixels only where the software composer draws) with the surfaces.
bool Display::shape_screen(std::int32_t width, std::int32_t height, std::int32_t depth) {
  // Refuses a bad size before any state is changed.
  if (!screen_size_allowed(width, height)) return false;
  state_.screen_width = width;
  state_.screen_height = height;
  // With DirectX on, the requested depth is ignored: asking for 16 while display_depth is 32 keeps
  // 32. With GDI only a depth of 0 means the current one.
  if (depth == 0 || settings_.use_directx > 0) depth = state_.display_depth;
  state_.display_depth = depth;
  gfx::Frame& picture = screen_->picture;
  if (settings_.use_directx > 0) {
    picture.texture_mode = 1;
    if (!shape_screen_picture(picture, width, height, false)) return false;
    // DirectDraw gives the picture its pixels with the surfaces.
    return create_surfaces() && (!uses_direct_draw() || picture.pixels);
  }
  picture.texture_mode = 0;
  if (!shape_screen_picture(picture, width, height, true)) return false;
  // The picture already has its own pixels here, so the result of create_surfaces does not decide
  // success.
  create_surfaces();
  return true;
}

// An existing screen counts as success and keeps its size, whatever is asked for. After
// release_display no new one is made.
bool Display::create_screen(std::int32_t width, std::int32_t height, std::int32_t depth,
                            std::int32_t /*sprite_count*/) {
  // The sprite table itself is the scene's, made by the `screen` command.
  if (screen_ || released_) return screen_ != nullptr;
  // The record must exist first, because shape_screen writes into its picture. On failure it is
  // dropped again, so screen_exists() stays false and a later call can retry.
  screen_ = std::make_unique<Screen>();
  if (!shape_screen(width, height, depth)) {
    screen_.reset();
    return false;
  }
  place_window();
  blacken_window();
  return true;
}

// Returns 0 on success and 1 on failure. The size is checked before the old pixels are freed, so a
// refused size leaves the current picture intact.
std::int32_t Display::resize_screen(std::int32_t width, std::int32_t height, std::int32_t depth) {
  if (!screen_ || !screen_size_allowed(width, height)) return 1;
  free_screen_pixels(screen_->picture);
  if (!shape_screen(width, height, depth)) return 1;
  if (uses_direct3d() && direct3d_) {
    if (state_.fullscreen == 1) {
      const std::optional<platform::GpuDisplayMode> mode =
          matching_adapter_mode(direct3d_->adapter_modes(), width, height);
      const platform::GpuDisplayMode desktop = direct3d_->current_mode();
      // An exact mode wins; otherwise the desktop's mode serves if the screen fits in it. For 640
      // × 480 on a 1920 × 1080 desktop with no exact mode, init_full gets 1920 × 1080.
      if (mode || screen_fits(desktop.width, desktop.height, width, height)) {
        const platform::GpuDisplayMode chosen = mode ? *mode : desktop;
        state_.fullscreen_depth = 32;
        init_full(chosen.width, chosen.height);
        // Kept for keep_window_picture, which enlarges the composed screen to this size.
        screen_->fullscreen_width = chosen.width;
        screen_->fullscreen_height = chosen.height;
        place_window();
        blacken_window();
        return 0;
      }
      warn(format_text(sjis("Direct3D9の画面切り替えに失敗しました(%dx%d,%dbpp)"), width, height,
                       state_.fullscreen_depth),
           "画面切り替え時のエラー(6)");
      // Back in a window, with the window's own styles (a full-screen popup would be left
      // without its caption otherwise).
      state_.fullscreen = 0;
      publish();
      platform_display().set_window_styles(window(), saved_styles_);
      create_surfaces();
      place_window();
      blacken_window();
      // The new screen size stays in force in the window; 1 reports that full screen was lost.
      return 1;
    }
    init_window();
  }
  place_window();
  blacken_window();
  return 0;
}

void Display::show_maximized() {
  if (window() != platform::kNoWindow) platform_.windows().show_window(window(), platform::SW_SHOWMAXIMIZED);
}

void Display::keep_window_picture() {
  // Once released, what was kept at the release stays.
  if (released_ || window() == platform::kNoWindow) return;
  if (uses_direct3d() && device_ && screen_) {
    // What was presented is not kept by the device: the screen is drawn once more, unshown,
    // and enlarged in full screen as the presentation enlarges it.
    composer_.compose(scene_, frames_, *device_, state_.centre_x, state_.centre_y);
    platform::GpuDevice::Picture picture = device_->read_back_buffer();
    // In a window the back buffer is kept as it was read, without enlargement.
    if (state_.fullscreen == 1) {
      const platform::GpuRect place = screen_place();
      picture = enlarged_picture(picture, place, state_.scale, place.left, place.top, screen_->fullscreen_width,
                                 screen_->fullscreen_height);
    }
    platform_display().keep_window_picture(window(), picture.pixels, {picture.width, picture.height});
  } else {
    platform_display().keep_window_picture(window());
  }
}

// The order matters: keep_window_picture refuses to work once released_ is set and needs the
// device, and the textures and surfaces must go before the device that made them. The flag makes a
// second call, such as the destructor's, harmless.
void Display::release_display() {
  if (released_) return;
  keep_window_picture();
  released_ = true;
  composer_.release_textures(frames_);
  release_surfaces();
  device_.reset();
  direct_draw_.reset();
  // Only forgotten, as the platform owns the GPU system.
  direct3d_ = nullptr;
}

void Display::restore_desktop_mode_at_exit() {
  // Goes through the platform's display rather than direct_draw_, which release_display has
  // already reset by then. A display in window mode leaves the desktop untouched.
  if (state_.fullscreen != 0) platform_display().restore_display_mode();
}

}  // namespace kobu::screen

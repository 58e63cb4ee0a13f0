// Switching between a window and full screen, through the back end in use: a Direct3D
// full-screen device, a DirectDraw exclusive mode, or a display-settings change for GDI.
#include "base/message_pump.h"
#include "platform/text/text_encoding.h"
#include "screen/display.h"
#include "screen/display_text.h"
#include "screen/window_placement.h"

namespace kobu::screen {
namespace {

using platform::sjis;

// Popup, visible and maximised; topmost.
constexpr platform::WindowStyles kFullscreenStyles{0x91000000u, platform::WS_EX_TOPMOST};

}  // namespace

std::int32_t Display::set_fullscreen(std::int32_t mode) {
  if (!screen_ || released_) return 0;
  // Cleared on every way out, or the window procedure would ignore size and display
  // messages for good.
  state_.switching = true;
  std::int32_t result = 0;
  if (mode == 0 && settings_.desktop_bits <= 8) {
    warn(sjis("デスクトップが２５６色なのでウィンドウモード切替は出来ません"), "モード切替失敗");
    result = 1;
  } else if (mode != state_.fullscreen && (result = change_fullscreen(mode)) != 0) {
    // The change failed and has put the window back.
  } else {
    place_window();
  }
  state_.switching = false;
  return result;
}

void Display::reenter_fullscreen() {
  // Only a focus that came back: the switch itself moves the focus on some desktops, and
  // answering that with another switch would never end.
  if (!screen_ || state_.fullscreen != 1 || state_.switching || !focus_lost_ || released_) return;
  focus_lost_ = false;
  state_.switching = true;
  change_fullscreen(1);
  place_window();
  state_.switching = false;
}

void Display::pump_and_wait() {
  base::pump_messages(platform_.windows());
  platform_.clock().sleep(100);
  base::pump_messages(platform_.windows());
}

std::int32_t Display::change_fullscreen(std::int32_t mode) {
  const std::int32_t old = state_.fullscreen;
  state_.fullscreen = mode;
  publish();
  platform::Display& display = platform_display();
  if (mode == 0) {
    display.set_window_styles(window(), saved_styles_);
    // The saved style is not maximised; the window's show state follows it, so that a
    // later maximise switches to full screen again.
    if (platform_.windows().show_state(window()) == platform::ShowState::Maximized)
      platform_.windows().show_window(window(), platform::SW_RESTORE);
    if (uses_direct3d()) {
      if (direct3d_) {
        if (!recreate_display()) {
          warn(
              sjis(
                  "Direct3Dのエラーで終了します\nお手数ですが次回起動時に\n表示にDirect3Dを使う設定を変更してください"),
              "エラー終了");
          state_.transfer_failed = true;
          // The message says the program ends: the main loop ends it.
          host_.quit_flag = 1;
        }
      } else if (old != -1) {
        display.restore_display_mode();
      }
    } else if (uses_direct_draw()) {
      recreate_display();
    } else if (old != -1) {
      display.restore_display_mode();
    }
    display.set_topmost(window(), false);
    return 0;
  }

  platform::WindowStyles without_caption = saved_styles_;
  without_caption.style &= ~platform::WS_CAPTION;
  display.set_window_styles(window(), without_caption);
  pump_and_wait();
  const bool directx = (uses_direct3d() && direct3d_) || (uses_direct_draw() && direct_draw_);
  if (directx ? enter_fullscreen_directx() : enter_fullscreen_gdi()) {
    display.set_window_styles(window(), kFullscreenStyles);
    display.set_topmost(window(), true);
    return 0;
  }
  // Whatever went wrong, the display stays in a window.
  state_.fullscreen = 0;
  publish();
  if (uses_direct_draw()) create_surfaces();
  display.set_window_styles(window(), saved_styles_);
  place_window();
  return 1;
}

bool Display::enter_fullscreen_directx() {
  return uses_direct3d() ? enter_fullscreen_direct3d() : enter_fullscreen_direct_draw();
}

bool Display::enter_fullscreen_direct3d() {
  const std::int32_t w = state_.screen_width, h = state_.screen_height;
  std::optional<platform::GpuDisplayMode> mode = matching_adapter_mode(direct3d_->adapter_modes(), w, h);
  // No mode of the screen's size: the desktop's, with the screen centred in it.
  if (!mode) {
    const platform::GpuDisplayMode desktop = direct3d_->current_mode();
    if (screen_fits(desktop.width, desktop.height, w, h)) mode = desktop;
  }
  if (!mode) {
    state_.fullscreen = 0;
    publish();
    warn(format_text(sjis("Direct3Dの画面切り替えに失敗しました(%dx%d,%dbpp)"), w, h, state_.fullscreen_depth),
         "画面切り替え時のエラー(Direct3D)");
    return false;
  }
  release_surfaces();
  state_.fullscreen_depth = 32;
  if (!init_full(mode->width, mode->height)) return false;
  screen_->fullscreen_width = mode->width;
  screen_->fullscreen_height = mode->height;
  state_.display_depth = 32;
  create_surfaces();
  return true;
}

bool Display::enter_fullscreen_direct_draw() {
  const std::int32_t w = state_.screen_width, h = state_.screen_height;
  release_surfaces();
  std::vector<platform::DisplayMode> modes;
  std::optional<platform::DisplayMode> mode;
  if (direct_draw_->set_cooperative_level(window(), platform::CooperativeLevel::ExclusiveFullscreen) ==
          platform::kDrawOk &&
      direct_draw_->display_modes(modes) == platform::kDrawOk) {
    mode = matching_mode(modes, w, h, state_.fullscreen_depth);
    if (!mode) {
      const platform::DisplayMode desktop = platform_display().current_mode();
      if (screen_fits(desktop.width, desktop.height, w, h)) mode = desktop;
    }
  }
  if (!mode || direct_draw_->set_display_mode(*mode) != platform::kDrawOk) {
    direct_draw_->set_cooperative_level(window(), platform::CooperativeLevel::Normal);
    warn(format_text(sjis("DirectDrawの画面切り替えに失敗しました(%dx%d,%dbpp)"), w, h, state_.fullscreen_depth),
         "画面切り替え時のエラー(4)");
    return false;
  }
  screen_->fullscreen_width = mode->width;
  screen_->fullscreen_height = mode->height;
  state_.display_depth = mode->bits;
  create_surfaces();
  return true;
}

bool Display::enter_fullscreen_gdi() {
  const std::int32_t w = state_.screen_width, h = state_.screen_height;
  platform::Display& display = platform_display();
  const platform::DisplayMode desktop = display.current_mode();
  std::optional<platform::DisplayMode> mode = matching_mode(display.display_modes(), w, h, desktop.bits);
  if (!mode && screen_fits(desktop.width, desktop.height, w, h)) mode = desktop;
  if (!mode) {
    state_.fullscreen = 0;
    publish();
    warn(sjis("ビデオカードに一致する画面モードがありませんので\n画面切り替えは行いません"),
         "画面切り替え時のエラー(3)");
    return false;
  }
  const char* problem = nullptr;
  switch (display.change_display_mode(window(), *mode)) {
    case platform::DisplayChange::Successful:
      screen_->fullscreen_width = mode->width;
      screen_->fullscreen_height = mode->height;
      return true;
    case platform::DisplayChange::RestartRequired:
      warn(sjis("解像度変更にはリスタートが必要です"), "画面切り替え時のエラー(2)");
      return true;
    case platform::DisplayChange::BadFlags:
      problem = "フラグ値がおかしいです（直訳）";
      break;
    case platform::DisplayChange::Failed:
      problem = "解像度変更に失敗しました";
      break;
    case platform::DisplayChange::BadMode:
      problem = "モードがおかしいです（直訳）";
      break;
    case platform::DisplayChange::Other:
      problem = "なんか変です（直訳）";
      break;
  }
  warn(sjis(problem), "画面切り替え時のエラー(2)");
  return false;
}

}  // namespace kobu::screen

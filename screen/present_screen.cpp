// The presentation cycle and the transfer of each back end.
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/text/text_encoding.h"
#include "screen/display.h"
#include "screen/display_transfer.h"
#include "screen/software_composer.h"

namespace kobu::screen {
namespace {

using Lock = std::lock_guard<std::mutex>;

void clamp_to_screen(UpdateRegion& region, std::int32_t width, std::int32_t height) {
  region.min_x = std::max(region.min_x, 0);
  region.min_y = std::max(region.min_y, 0);
  region.max_x = std::min(region.max_x, width - 1);
  region.max_y = std::min(region.max_y, height - 1);
}

bool region_empty(const UpdateRegion& r) { return r.max_x < r.min_x || r.max_y < r.min_y; }

}  // namespace

void Display::present_screen() {
  if (!screen_ || released_) return;
  // A movie at its own size, centred, covers the game: nothing is presented under it.
  if (movie_in_window() && movie_->movie_rect().x < 0) return;
  // What loader threads drew since the last presentation joins the update region here, on
  // the main thread; while this presentation reads frames, no loader writes one.
  frames_.deliver_loader_marks();
  const std::lock_guard pixels(frames_.pixels_mutex());
  const std::int32_t width = state_.screen_width, height = state_.screen_height;
  {
    const Lock lock(scene_.mutex);
    clamp_to_screen(scene_.region, width, height);
  }
  if (check_surfaces()) return;
  const std::int32_t now = diagnostics_.clock_ms();
  if (!host_.present_request) return;
  if (uses_direct3d()) {
    // The composer draws everything, so anything changed means the whole screen.
    const Lock lock(scene_.mutex);
    if (scene_.region.empty()) return;
    scene_.region = {0, width - 1, 0, height - 1};
  } else if (!screen_->picture.pixels || !compose_software(scene_, frames_, screen_->picture,
                                                           static_cast<std::uint32_t>(now), settings_.use_mmx != 0)) {
    return;
  }
  UpdateRegion region;
  {
    // The composer may have widened the region (the wave), past the screen too.
    const Lock lock(scene_.mutex);
    clamp_to_screen(scene_.region, width, height);
    region = scene_.region;
  }
  transfer(region);
  {
    const Lock lock(scene_.mutex);
    scene_.region.reset();
  }
  host_.present_request = 0;
}

void Display::paint() {
  if (!screen_) return;
  scene_.mark_whole_screen(state_.screen_width, state_.screen_height);
  host_.present_request = 1;
  if (state_.fullscreen == 1) blacken_window();
  present_screen();
  if (movie_in_window())
    movie_->movie_layout();
  else
    scene_.mark_whole_screen(state_.screen_width, state_.screen_height);
}

void Display::transfer(const UpdateRegion& region) {
  if (uses_direct3d())
    transfer_direct3d();
  else if (uses_direct_draw())
    transfer_direct_draw(region);
  else
    transfer_gdi(region);
}

platform::GpuRect Display::screen_place() const {
  auto end = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT32_MAX)); };
  return {state_.centre_x, state_.centre_y, end(std::int64_t{state_.centre_x} + state_.screen_width),
          end(std::int64_t{state_.centre_y} + state_.screen_height)};
}

// The screen is drawn at its place in the back buffer and nowhere else, so that sprites
// reaching past its edges leave the margins of a larger full-screen mode black; in full
// screen the device shows that place enlarged by the screen's magnification, centred.
void Display::transfer_direct3d() {
  if (!device_) return;
  const platform::GpuRect place = screen_place();
  device_->set_viewport(place.left, place.top, state_.screen_width, state_.screen_height);
  composer_.compose(scene_, frames_, *device_, place.left, place.top);
  const platform::GpuResult shown = state_.fullscreen == 1
                                        ? device_->present_enlarged(place, state_.scale, place.left, place.top)
                                        : device_->present(window_bands());
  if (shown != platform::GpuResult::DeviceLost) return;
  // A lost device is made anew once the system lets it be reset.
  if (device_->test_cooperative_level() == platform::GpuResult::DeviceLost) return;
  if (state_.fullscreen == 1 && enter_fullscreen_directx()) return;
  recreate_display();
}

void Display::transfer_direct_draw(const UpdateRegion& region) {
  Screen& s = *screen_;
  if (platform_.input().ime_open(window()) || movie_in_window()) direct_draw_->flip_to_gdi_surface();
  if (!s.primary || !s.back || region_empty(region)) return;
  platform::SurfaceLock lock;
  if (s.back->lock(lock) != platform::kDrawOk) return;
  convert_region(s.picture, region, lock);
  s.back_lock = lock;
  s.back->unlock();
  const std::int32_t k = state_.scale;
  const platform::Point origin = platform_display().client_origin(window());
  const TransferRects at =
      gdi_transfer_rects(region, state_.screen_height, origin.x + state_.centre_x, origin.y + state_.centre_y, k);
  platform::DrawResult result = platform::kDrawOk;
  if (movie_in_window()) {
    // The video window shows over its rectangle: only the parts around it are copied.
    const platform::PixelRect movie = video_area_at(origin);
    for (const TransferRects& part : around(at, movie, k)) {
      result = s.primary->blit(*s.back, part.source, part.destination, window());
      if (result != platform::kDrawOk) break;
    }
  } else {
    result = s.primary->blit(*s.back, at.source, at.destination, window());
  }
  if (result == platform::kDrawNotImplemented && !state_.transfer_failed) {
    warn(platform::sjis("DirectXの画面転送に失敗しました\n色数設定を変えるか、DirectXを使用しない設定にして\n"
                        "立ち上げ直してください"),
         "DirectX画面表示エラー");
    state_.transfer_failed = true;
  }
}

void Display::transfer_gdi(const UpdateRegion& region) {
  if (region_empty(region)) return;
  const TransferRects at =
      gdi_transfer_rects(region, state_.screen_height, state_.centre_x, state_.centre_y, state_.scale);
  platform_display().transfer(window(), picture_view(screen_->picture), at.source, at.destination);
}

}  // namespace kobu::screen

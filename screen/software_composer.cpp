#include "screen/software_composer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "gfx/blending_copies.h"
#include "gfx/clipping.h"
#include "gfx/draw_context.h"
#include "gfx/effect_copies.h"
#include "gfx/pixel_drawing.h"
#include "gfx/plain_copies.h"
#include "gfx/scaled_copies.h"
#include "gfx/triangle_copies.h"
#include "screen/sprite_blend_modes.h"

namespace kobu::screen {
namespace {

// The head of the display list is drawn at the back, without transparency; every other
// sprite in front of it, skipping its transparent pixels.
enum class Placement { Back, Front };

std::int32_t non_negative_remainder(std::int32_t v, std::int32_t m) {
  const std::int32_t r = static_cast<std::int32_t>(std::int64_t{v} % m);
  return r < 0 ? r + m : r;
}

// Sums of stored fields wrap like the 32-bit sums of sprite_screen_position.
std::int32_t wrapping_add(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A wave displacement truncated to pixels; a frequency that is not a number moves nothing.
std::int64_t truncated(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -2.0e9, 2.0e9));
}

// Cuts a copy rectangle to the pending update region (inclusive bounds), moving the
// source with the destination.
void cut_to_region(gfx::CopyRect& r, const UpdateRegion& region) {
  if (r.dx < region.min_x) {
    const std::int64_t by = std::int64_t{region.min_x} - r.dx;
    r.sx += by;
    r.dx += by;
    r.w -= by;
  }
  if (r.dy < region.min_y) {
    const std::int64_t by = std::int64_t{region.min_y} - r.dy;
    r.sy += by;
    r.dy += by;
    r.h -= by;
  }
  r.w = std::min(r.w, std::int64_t{region.max_x} + 1 - r.dx);
  r.h = std::min(r.h, std::int64_t{region.max_y} + 1 - r.dy);
}

struct Corner {
  float x, y;
};

// Fills the picture with 0 except the rectangle `keep` (inside the picture), which the
// back sprite is about to cover anyway: the bands above and below it, then its sides.
void clear_outside(const gfx::DrawContext& ctx, gfx::Frame& picture, const gfx::CopyRect& keep) {
  if (keep.empty()) return gfx::full(ctx, picture, 0, 0, picture.width, picture.height, 0x00000000);
  const auto n = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
  const std::int32_t top = n(keep.dy), bottom = n(keep.dy + keep.h), left = n(keep.dx), right = n(keep.dx + keep.w);
  if (top > 0) gfx::full(ctx, picture, 0, 0, picture.width, top, 0x00000000);
  if (bottom < picture.height) gfx::full(ctx, picture, 0, bottom, picture.width, picture.height - bottom, 0x00000000);
  if (left > 0) gfx::full(ctx, picture, 0, top, left, bottom - top, 0x00000000);
  if (right < picture.width) gfx::full(ctx, picture, right, top, picture.width - right, bottom - top, 0x00000000);
}

// Walks the display list as the composer would, for its loop check alone.
bool list_has_loop(const Scene& scene) {
  std::size_t steps = 0;
  for (const Sprite* s = scene.display_list_head; s; s = s->next)
    if (s->next == s || ++steps > scene.sprites.size()) return true;
  return false;
}

class Composer {
 public:
  Composer(const gfx::DrawContext& ctx, gfx::FrameTable& frames, gfx::Frame& picture, const Scene& scene,
           const UpdateRegion& region, bool use_mmx)
      : ctx_(ctx), frames_(frames), picture_(picture), scene_(scene), region_(region), use_mmx_(use_mmx) {}

  // One sprite: its wrapped position, its effective alpha, then the mask blend or the
  // copies of its blend mode (one more for each wrap direction, one for both).
  void draw(const Sprite& s, gfx::Frame& frame, Placement placement) const {
    const ScreenPoint p = sprite_screen_position(s, scene_.layers);
    const std::int32_t width = picture_.width;
    const std::int32_t height = picture_.height;
    const bool wrap_x = (s.flags & kWrapHorizontally) && width > 0;
    const bool wrap_y = (s.flags & kWrapVertically) && height > 0;
    const std::int32_t left = wrap_x ? non_negative_remainder(p.x, width) : p.x;
    const std::int32_t top = wrap_y ? non_negative_remainder(p.y, height) : p.y;
    // Layer alphas above 255 (scripts may store any value) are no more than opaque.
    const std::int32_t alpha = std::min(sprite_effective_alpha(s, scene_.layers), 255);
    if (alpha <= 0) return;
    if (const gfx::Frame* mask = s.mask_frame >= 0 ? frames_.at(s.mask_frame) : nullptr) {
      return draw_masked(s, frame, *mask, left, top);
    }
    draw_at(s, frame, placement, left, top, alpha);
    if (wrap_x) draw_at(s, frame, placement, left - width, top, alpha);
    if (wrap_y) draw_at(s, frame, placement, left, top - height, alpha);
    if (wrap_x && wrap_y) draw_at(s, frame, placement, left - width, top - height, alpha);
  }

  // Where a back sprite is drawn with one plain copy of its frame: the rectangle that copy
  // writes, every pixel of it; empty when the sprite is drawn any other way (or not at all).
  gfx::CopyRect opaque_cover(const Sprite& s, const gfx::Frame& frame) const {
    const gfx::CopyRect none{0, 0, 0, 0, 0, 0};
    if (s.mask_frame >= 0 && frames_.at(s.mask_frame)) return none;
    if (sprite_blend_mode(s) != 0 || s.angle != 0.0f || s.w != s.src_w || s.h != s.src_h) return none;
    if (std::min(sprite_effective_alpha(s, scene_.layers), 255) < 255 || picture_.bits_per_pixel != 32) return none;
    const ScreenPoint p = sprite_screen_position(s, scene_.layers);
    const bool wrap_x = (s.flags & kWrapHorizontally) && picture_.width > 0;
    const bool wrap_y = (s.flags & kWrapVertically) && picture_.height > 0;
    const std::int32_t left = wrap_x ? non_negative_remainder(p.x, picture_.width) : p.x;
    const std::int32_t top = wrap_y ? non_negative_remainder(p.y, picture_.height) : p.y;
    return source_rect(s, frame, left, top);
  }

  // The head sprite with the wave: each row a back sprite one row high, moved sideways.
  void draw_wave(const Sprite& s, gfx::Frame& frame, double t) const {
    if (s.h <= 0) return;
    const WaveParameters& wave = scene_.wave;
    const std::int64_t height = picture_.height;
    const std::int64_t top = sprite_screen_position(s, scene_.layers).y;
    // Only rows that land on the screen are drawn, so a hostile height costs what the
    // screen holds. Wrapped vertically, every row lands on some screen row and the last
    // `height` rows cover each one once; earlier rows would be drawn over by them.
    std::int64_t first = 0;
    std::int64_t end = s.h;
    if ((s.flags & kWrapVertically) && height > 0) {
      first = std::max<std::int64_t>(0, end - height);
    } else {
      first = std::max<std::int64_t>(0, -top);
      end = std::min<std::int64_t>(end, height - top);
    }
    const double amplitude = wave.amplitude * std::cos(static_cast<double>(wave.amp_freq) * t);
    const double phase = static_cast<double>(wave.phase_freq) * t;
    for (std::int64_t i = first; i < end; ++i) {
      Sprite row = s;
      const bool moved = i >= wave.first_row && i < wave.end_row;
      const std::int64_t dx =
          moved ? truncated(amplitude * std::sin(static_cast<double>(wave.row_freq) * static_cast<double>(i) + phase))
                : 0;
      row.x = wrapping_add(s.x, dx);
      row.y = wrapping_add(s.y, i);
      row.h = 1;
      row.src_y = clamp_to_int32(s.src_y + i * s.src_h / s.h);
      row.src_h = s.src_h / s.h;
      draw(row, frame, Placement::Back);
    }
  }

 private:
  // The mask blend ignores the alpha, the angle, the wrap copies and the blend mode. It
  // is not limited to the update region: only the region reaches the window anyway.
  void draw_masked(const Sprite& s, gfx::Frame& frame, const gfx::Frame& mask, std::int32_t left,
                   std::int32_t top) const {
    if (s.w == s.src_w && s.h == s.src_h) {
      gfx::acmcopy(ctx_, frame, s.src_x, s.src_y, picture_, left, top, &mask, s.src_x, s.src_y, picture_, left, top,
                   s.src_w, s.src_h, s.mask_base, s.mask_offset, s.mask_gain, use_mmx_);
    } else {
      gfx::acmcopy_scaled(ctx_, picture_, left, top, s.w, s.h, frame, s.src_x, s.src_y, s.src_w, s.src_h, picture_,
                          left, top, s.w, s.h, mask, s.src_x, s.src_y, s.src_w, s.src_h, s.mask_base,
                          s.mask_offset, s.mask_gain);
    }
  }

  void draw_at(const Sprite& s, gfx::Frame& frame, Placement placement, std::int32_t left, std::int32_t top,
               std::int32_t alpha) const {
    switch (sprite_blend_mode(s)) {
      case 0:
        if (s.angle != 0.0f) return draw_turned(s, frame, left, top, nullptr);
        if (s.w == s.src_w && s.h == s.src_h) return draw_unscaled(s, frame, placement, left, top, alpha);
        // Scaled copies cover their whole rectangle, not only the region: what lies
        // outside it never reaches the window.
        if (alpha >= 255) {
          return gfx::zcopy(ctx_, frame, s.src_x, s.src_y, s.src_w, s.src_h, picture_, left, top, s.w, s.h);
        }
        return gfx::zcopy_alpha(ctx_, frame, s.src_x, s.src_y, s.src_w, s.src_h, picture_, left, top, s.w, s.h,
                                alpha);
      case 1:
        if (s.angle != 0.0f) return draw_turned(s, frame, left, top, &alpha);
        return blend_additive(frame, picture_, source_rect(s, frame, left, top), alpha);
      case 7: return blend_hard_light(frame, picture_, source_rect(s, frame, left, top), alpha);
      case 8: {
        const gfx::CopyRect r = source_rect(s, frame, left, top);
        if (r.empty()) return;
        const auto n = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
        return gfx::pscopydiv(ctx_, frames_.reciprocal_table(), picture_, n(r.dx), n(r.dy), frame, n(r.sx),
                              n(r.sy), picture_, n(r.dx), n(r.dy), n(r.w), n(r.h), alpha);
      }
      default: return;  // other modes draw nothing
    }
  }

  // The source rectangle at (left, top), unscaled, clipped to both frames and to the
  // update region: only the region is shown.
  gfx::CopyRect source_rect(const Sprite& s, const gfx::Frame& frame, std::int32_t left, std::int32_t top) const {
    gfx::CopyRect r = gfx::clip_copy(frame, s.src_x, s.src_y, picture_, left, top, s.src_w, s.src_h);
    cut_to_region(r, region_);
    return r;
  }

  void draw_unscaled(const Sprite& s, gfx::Frame& frame, Placement placement, std::int32_t left, std::int32_t top,
                     std::int32_t alpha) const {
    const gfx::CopyRect r = source_rect(s, frame, left, top);
    if (r.empty()) return;
    // Inside both frames every value fits 32 bits.
    const auto n = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    if (alpha < 255) {
      gfx::blendcopy(ctx_, frame, n(r.sx), n(r.sy), picture_, n(r.dx), n(r.dy), n(r.w), n(r.h), alpha);
    } else if (placement == Placement::Front) {
      gfx::ccopy(ctx_, frame, n(r.sx), n(r.sy), picture_, n(r.dx), n(r.dy), n(r.w), n(r.h));
    } else {
      gfx::copy(ctx_, frame, n(r.sx), n(r.sy), picture_, n(r.dx), n(r.dy), n(r.w), n(r.h));
    }
  }

  // The rectangle turned about its centre as two textured triangles, top-left/top-right/
  // bottom-left and top-right/bottom-left/bottom-right; additive with `additive` alpha.
  // Not limited to the update region.
  void draw_turned(const Sprite& s, gfx::Frame& frame, std::int32_t left, std::int32_t top,
                   const std::int32_t* additive) const {
    const double hw = (static_cast<double>(s.w) - 1) / 2;
    const double hh = (static_cast<double>(s.h) - 1) / 2;
    const double cx = left + hw;
    const double cy = top + hh;
    const double c = std::cos(static_cast<double>(s.angle));
    const double sn = std::sin(static_cast<double>(s.angle));
    const auto turn = [&](double dx, double dy) {
      return Corner{static_cast<float>(cx + dx * c - dy * sn), static_cast<float>(cy + dx * sn + dy * c)};
    };
    const Corner d[4] = {turn(-hw, -hh), turn(hw, -hh), turn(-hw, hh), turn(hw, hh)};
    const float sx0 = static_cast<float>(s.src_x);
    const float sy0 = static_cast<float>(s.src_y);
    const float sx1 = static_cast<float>(std::int64_t{s.src_x} + s.src_w - 1);
    const float sy1 = static_cast<float>(std::int64_t{s.src_y} + s.src_h - 1);
    const Corner t[4] = {{sx0, sy0}, {sx1, sy0}, {sx0, sy1}, {sx1, sy1}};
    // An angle a script divided by zero gives no triangle at all.
    for (const Corner& k : d) {
      if (!std::isfinite(k.x) || !std::isfinite(k.y)) return;
    }
    const auto triangle = [&](int a, int b, int e) {
      if (additive) {
        gfx::copytrans_add(ctx_, frame, t[a].x, t[a].y, t[b].x, t[b].y, t[e].x, t[e].y, picture_, d[a].x, d[a].y,
                           d[b].x, d[b].y, d[e].x, d[e].y, *additive);
      } else {
        gfx::copytrans(ctx_, frame, t[a].x, t[a].y, t[b].x, t[b].y, t[e].x, t[e].y, picture_, d[a].x, d[a].y,
                       d[b].x, d[b].y, d[e].x, d[e].y);
      }
    };
    triangle(0, 1, 2);
    triangle(1, 2, 3);
  }

  const gfx::DrawContext& ctx_;
  gfx::FrameTable& frames_;
  gfx::Frame& picture_;
  const Scene& scene_;
  const UpdateRegion& region_;
  bool use_mmx_;
};

}  // namespace

bool compose_software(Scene& scene, gfx::FrameTable& frames, gfx::Frame& picture, std::uint32_t clock_ms,
                      bool use_mmx) {
  const WaveParameters& wave = scene.wave;
  UpdateRegion region;
  {
    const std::lock_guard<std::mutex> lock(scene.mutex);
    if (wave.amplitude != 0 && wave.first_row < wave.end_row) {
      scene.region.widen(0, wave.first_row);
      scene.region.widen(std::max(picture.width - 1, 0), wave.end_row);
    }
    // Loader threads may widen the region meanwhile; what they add is shown next time.
    region = scene.region;
  }
  // Nothing pending is nothing to show: only the list is checked for its loop.
  if (region.empty() || region.max_y < region.min_y) {
    if (!list_has_loop(scene)) return true;
    scene.report_loop();
    return false;
  }
  const double t = clock_ms / 1000.0;
  // The screen picture is shown by no sprite: drawing into it marks nothing.
  const gfx::DrawContext frame_context = frames.draw_context();
  const gfx::DrawContext ctx{frame_context.tables, frame_context.blend_delta, nullptr};
  const Composer composer(ctx, frames, picture, scene, region, use_mmx);
  // What an opaque head sprite's plain copy is about to cover needs no clearing first.
  const Sprite* head = scene.display_list_head;
  gfx::Frame* head_frame = head ? head->frame() : nullptr;
  clear_outside(ctx, picture,
                head_frame && wave.amplitude == 0 ? composer.opaque_cover(*head, *head_frame) : gfx::CopyRect{});
  std::size_t steps = 0;
  for (const Sprite* s = scene.display_list_head; s; s = s->next) {
    if (gfx::Frame* frame = s->frame()) {
      if (s != scene.display_list_head) composer.draw(*s, *frame, Placement::Front);
      else if (wave.amplitude != 0) composer.draw_wave(*s, *frame, t);
      else composer.draw(*s, *frame, Placement::Back);
    }
    // Only a self-link is a loop the list can have; the bound keeps any other cycle from
    // hanging the program.
    if (s->next == s || ++steps > scene.sprites.size()) {
      scene.report_loop();
      return false;
    }
  }
  return true;
}

}  // namespace kobu::screen

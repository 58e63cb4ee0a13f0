/*
 * Copies the state of the frame table and the sprite list into plain summaries, and turns frame
 * pixels into PNG bytes. Everything is read from the runtime at the moment of the call and nothing
 * is cached, so a summary does not follow later changes. The sprite list is read under the scene's
 * mutex, and a frame's pending loads are waited for before its pixels are read.
 */
#include "services/debug/scene_view.h"

#include <cstring>
#include <mutex>

#include "engine/runtime.h"
#include "platform/window/png_writer.h"
#include "screen/sprite.h"

namespace kobu::services::debug {

std::string blend_mode_name(std::int32_t mode) {
  switch (mode) {
    case 0: return "normal";
    case 1: return "additive";
    case 7: return "hard light";
    case 8: return "divide";
    default: return "none";
  }
}

std::vector<FrameSummary> SceneView::frames() const {
  std::vector<FrameSummary> list;
  for (std::int32_t n = 0; n < gfx::FrameTable::kSlotCount; ++n)
    if (const gfx::Frame* f = runtime_.frames.at(n))
      list.push_back({n, f->width, f->height, f->bits_per_pixel, f->bits_per_pixel == 32 && f->has_alpha != 0});
  return list;
}

std::optional<std::vector<std::uint8_t>> SceneView::frame_png(std::int32_t number) const {
  const gfx::Frame* f = runtime_.frames.at(number);
  if (!f) return std::nullopt;
  // Pictures still loading in the background are waited for, so the pixels are whole.
  gfx::wait_frame_loads(*f, {});
  // A frame without pixels gives an empty vector, which callers can tell from the nullopt of a
  // missing frame.
  if (f->width <= 0 || f->height <= 0 || !f->pixels) return std::vector<std::uint8_t>();
  const auto w = static_cast<std::size_t>(f->width);
  std::vector<std::uint32_t> rows(w * static_cast<std::size_t>(f->height));
  for (std::int32_t y = 0; y < f->height; ++y)
    for (std::int32_t x = 0; x < f->width; ++x) {
      const std::uint8_t* p = gfx::pixel_address(*f, x, y);
      std::uint32_t v = 0;
      // Rows are packed without padding, whatever the frame's own layout. A depth other than 32 or
      // 8 leaves the pixel 0.
      if (f->bits_per_pixel == 32) std::memcpy(&v, p, sizeof v);
      else if (f->bits_per_pixel == 8) v = f->palette[*p];
      rows[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)] = v;
    }
  const bool alpha = f->bits_per_pixel == 32 && f->has_alpha != 0;
  return alpha ? platform::encode_png_rgba(f->width, f->height, rows.data(), f->width)
               : platform::encode_png_rgb(f->width, f->height, rows.data(), f->width);
}

std::vector<SpriteSummary> SceneView::sprites() const {
  std::vector<SpriteSummary> list;
  screen::Scene& scene = runtime_.scene;
  // Loader threads walk the display list too.
  std::lock_guard lock(scene.mutex);
  // The index is the sprite's number, so unused entries are skipped but still counted: with 0 and
  // 2 in use, the list holds numbers 0 and 2.
  for (std::size_t i = 0; i < scene.sprites.size(); ++i) {
    const screen::Sprite& s = scene.sprites[i];
    if (!s.in_use) continue;
    const screen::ScreenPoint at = screen::sprite_screen_position(s, scene.layers);
    // Filled by position, so the order here must match the fields of SpriteSummary.
    list.push_back({static_cast<std::int32_t>(i), runtime_.frames.slot_number(s.frame_slot), s.x, s.y, s.w, s.h, s.src_x,
                    s.src_y, s.src_w, s.src_h, at.x, at.y, screen::sprite_layer(s), s.priority,
                    screen::sprite_own_alpha(s), screen::sprite_blend_mode(s), s.angle, s.priority >= 0});
  }
  return list;
}

std::vector<std::uint8_t> SceneView::screen_png() const { return runtime_.platform.window_png(); }

}  // namespace kobu::services::debug

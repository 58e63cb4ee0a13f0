#include "screen/scene.h"

#include <algorithm>

namespace kobu::screen {
namespace {

// The screen offset at which the sprite shows frame offset `f` (0 .. source size − 1)
// of its source rectangle: f × dest / source. A sprite without a source size shows
// column (row) 0 only, so its edge is the answer.
std::int64_t scaled_offset(std::int64_t f, std::int32_t dest, std::int32_t source) {
  if (source <= 0) return 0;
  return std::clamp<std::int64_t>(f, 0, source - 1) * dest / source;
}

}  // namespace

void Scene::create_sprites(std::int32_t count) {
  if (created_) return;
  sprites.assign(static_cast<std::size_t>(std::clamp(count, 0, kMaxSprites)), Sprite{});
  created_ = true;
}

void Scene::widen_update_region(std::int32_t x, std::int32_t y) {
  const std::lock_guard<std::mutex> lock(mutex);
  region.widen(x, y);
}

void Scene::mark_whole_screen(std::int32_t width, std::int32_t height) {
  const std::lock_guard<std::mutex> lock(mutex);
  region.widen(0, 0);
  region.widen(width, height);
}

void Scene::frame_changed(const gfx::Frame& frame, std::int32_t x, std::int32_t y) {
  bool loop = false;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    // Bounded by the table length as well: only a self-link is a loop the commands could
    // be blamed for, but no cycle may keep a loader thread here for ever.
    std::size_t steps = 0;
    for (const Sprite* s = display_list_head; s; s = s->next) {
      if (s->frame_slot && s->frame_slot->get() == &frame) {
        const ScreenPoint p = sprite_screen_position(*s, layers);
        const std::int64_t fx = std::int64_t{x} - s->src_x;
        const std::int64_t fy = std::int64_t{y} - s->src_y;
        region.widen(clamp_to_int32(p.x + scaled_offset(fx, s->w, s->src_w)),
                     clamp_to_int32(p.y + scaled_offset(fy, s->h, s->src_h)));
      }
      if (s->next == s || ++steps > sprites.size()) {
        loop = true;
        break;
      }
    }
  }
  // Outside the lock: the report sets the window title.
  if (loop) report_loop();
}

gfx::SpriteCounts Scene::sprite_counts() const {
  gfx::SpriteCounts counts;
  counts.slots = static_cast<std::int32_t>(sprites.size());
  for (const Sprite& s : sprites) {
    if (!s.in_use) continue;
    ++counts.in_use;
    if (s.frame()) ++counts.showing_frames;
  }
  return counts;
}

}  // namespace kobu::screen

#pragma once
// A scene over its own frame table, with sprites placed and listed directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/settings.h"
#include "gfx/frame_table.h"
#include "screen/scene.h"
#include "screen/sprite_list.h"

namespace kobu::screen::testing {

struct Placement {
  std::int32_t frame = 0;
  std::int32_t src_x = 0, src_y = 0, src_w = 0, src_h = 0;
  std::int32_t x = 0, y = 0;
  std::int32_t w = 0, h = 0;  // 0: the source size
  std::int32_t priority = 0;
  std::uint32_t flags = 0;
};

struct SceneFixture {
  base::Settings settings;
  gfx::FrameTable frames{settings, {}};
  Scene scene;
  int loops = 0;

  SceneFixture() {
    scene.create_sprites(8);
    scene.set_loop_report([this] { ++loops; });
  }

  // A frame in slot `number`; mode 2 gives a 32-bit frame with alpha.
  gfx::Frame& frame(std::int32_t number, std::int32_t w, std::int32_t h, std::int32_t bits = 32,
                    std::int32_t mode = 0) {
    frames.install(number, frames.create(w, h, bits, mode));
    return *frames.at(number);
  }

  // Sprite `handle` in use, showing `p`, listed by its priority.
  Sprite& show(std::int32_t handle, const Placement& p) {
    Sprite& s = scene.sprites[static_cast<std::size_t>(handle)];
    s.in_use = 1;
    s.frame_slot = &frames.slot(p.frame);
    s.src_x = p.src_x;
    s.src_y = p.src_y;
    s.src_w = p.src_w;
    s.src_h = p.src_h;
    s.x = p.x;
    s.y = p.y;
    s.w = p.w > 0 ? p.w : p.src_w;
    s.h = p.h > 0 ? p.h : p.src_h;
    s.flags = p.flags;
    s.mask_gain = 1;
    unlink_sprite(scene, s);
    s.priority = p.priority;
    link_sprite(scene, s, p.priority);
    return s;
  }

  // The handles of the display list from the head.
  std::vector<std::int32_t> order() const {
    std::vector<std::int32_t> out;
    for (const Sprite* s = scene.display_list_head; s && out.size() <= scene.sprites.size(); s = s->next)
      out.push_back(static_cast<std::int32_t>(s - scene.sprites.data()));
    return out;
  }
};

}  // namespace kobu::screen::testing

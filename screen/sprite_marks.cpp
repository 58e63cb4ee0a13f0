#include "screen/sprite_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kobu::screen {
namespace {

// A product truncated to an integer; a value that is not a number (an angle a script
// divided by zero) counts as 0 rather than being converted.
std::int64_t truncated(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -9.0e15f, 9.0e15f));
}

}  // namespace

void mark_sprite_rect(Scene& scene, const Sprite& sprite) {
  const ScreenPoint p = sprite_screen_position(sprite, scene.layers);
  scene.region.widen(p.x, p.y);
  scene.region.widen(clamp_to_int32(std::int64_t{p.x} + sprite.w), clamp_to_int32(std::int64_t{p.y} + sprite.h));
}

void mark_rotated_sprite(Scene& scene, const Sprite& sprite) {
  const ScreenPoint p = sprite_screen_position(sprite, scene.layers);
  const std::int64_t hw = sprite.w / 2;
  const std::int64_t hh = sprite.h / 2;
  const std::int64_t cx = p.x + hw;
  const std::int64_t cy = p.y + hh;
  // Single precision like the stored angle: a half turn has a cosine of exactly −1.
  const float c = std::cos(sprite.angle);
  const float s = std::sin(sprite.angle);
  for (const std::int64_t dx : {-hw, hw}) {
    for (const std::int64_t dy : {-hh, hh}) {
      const auto fx = static_cast<float>(dx);
      const auto fy = static_cast<float>(dy);
      const std::int64_t x = cx + truncated(fx * c) - truncated(fy * s);
      const std::int64_t y = cy + truncated(fx * s) + truncated(fy * c);
      scene.region.widen(clamp_to_int32(x - 2), clamp_to_int32(y - 2));
      scene.region.widen(clamp_to_int32(x + 2), clamp_to_int32(y + 2));
    }
  }
}

void sprite_rect_changed(Scene& scene, const Sprite& sprite) {
  if (sprite.priority >= 0) mark_sprite_rect(scene, sprite);
}

void sprite_rotated_changed(Scene& scene, const Sprite& sprite) {
  if (sprite.priority >= 0) mark_rotated_sprite(scene, sprite);
}

void mark_sprite(Scene& scene, const Sprite& sprite) {
  if (sprite.angle != 0.0f) mark_rotated_sprite(scene, sprite);
  else mark_sprite_rect(scene, sprite);
}

}  // namespace kobu::screen

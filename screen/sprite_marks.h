#pragma once
// How the sprite commands widen the pending update region by the screen rectangle a
// sprite covers. The caller holds the scene's mutex.
#include "screen/scene.h"

namespace kobu::screen {

// The two corners (left, top) and (left + w, top + h) of the sprite's screen rectangle.
void mark_sprite_rect(Scene& scene, const Sprite& sprite);
// The rectangle turned by the sprite's angle about its centre: each of the four turned
// corners widens the region by the points 2 pixels up-left and down-right of it.
void mark_rotated_sprite(Scene& scene, const Sprite& sprite);

// The same two marks, made only while the sprite is shown (priority 0 or more).
void sprite_rect_changed(Scene& scene, const Sprite& sprite);
void sprite_rotated_changed(Scene& scene, const Sprite& sprite);

// The mark of the sprite's angle: rotated when it is not 0.
void mark_sprite(Scene& scene, const Sprite& sprite);

}  // namespace kobu::screen

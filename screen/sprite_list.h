#pragma once
// The display list: the shown sprites in drawing order, lowest priority first (at the
// back). The caller holds the scene's mutex, since loader threads walk the list.
#include <cstdint>

#include "screen/scene.h"

namespace kobu::screen {

// Puts the sprite after the last listed sprite whose priority is at most `priority`, or
// at the head when there is none: among equal priorities the one linked last is drawn
// last. The sprite must not be listed.
void link_sprite(Scene& scene, Sprite& sprite, std::int32_t priority);

// Takes the sprite out of the list (a head makes its successor the head) and clears its
// links; nothing for a sprite that is not listed.
void unlink_sprite(Scene& scene, Sprite& sprite);

}  // namespace kobu::screen

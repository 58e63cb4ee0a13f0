/*
 * Keeps the doubly linked display list in ascending priority, mending both neighbours and the
 * scene's head at each change.
 */
#include "screen/sprite_list.h"

namespace kobu::screen {

void link_sprite(Scene& scene, Sprite& sprite, std::int32_t priority) {
  Sprite* after = nullptr;
  // Linking priority 5 into 3, 5, 9 stops at 9. The argument is only compared, not stored in the
  // sprite.
  for (Sprite* s = scene.display_list_head; s && s->priority <= priority; s = s->next) {
    after = s;
    if (s->next == s) break;  // a self-linked sprite ends every walk
  }
  sprite.prev = after;
  if (after) {
    sprite.next = after->next == after ? nullptr : after->next;
    after->next = &sprite;
  } else {
    sprite.next = scene.display_list_head;
    scene.display_list_head = &sprite;
  }
  if (sprite.next) sprite.next->prev = &sprite;
}

void unlink_sprite(Scene& scene, Sprite& sprite) {
  // A sole listed sprite has no neighbours; only the head shows it is listed.
  const bool listed = sprite.prev || sprite.next || scene.display_list_head == &sprite;
  if (!listed) return;
  if (sprite.prev) sprite.prev->next = sprite.next;
  else if (scene.display_list_head == &sprite) scene.display_list_head = sprite.next;
  if (sprite.next) sprite.next->prev = sprite.prev;
  sprite.prev = nullptr;
  sprite.next = nullptr;
}

}  // namespace kobu::screen

/*
 * Keeps one bit per holder and acts only when the first takes hold or the last lets go, so
 * overlapping holds never restart the game early.
 */
#include "services/pacing/game_hold.h"

namespace kobu::services::pacing {

GameHold::~GameHold() {
  if (held()) {
    windows_.set_input_kept(false);
    pacing_.pause(false);
  }
}

void GameHold::hold(Holder who, bool on) {
  const bool before = held();
  if (on) holders_ |= static_cast<std::uint32_t>(who);
  else holders_ &= ~static_cast<std::uint32_t>(who);
  if (held() == before) return;
  pacing_.pause(held());
  windows_.set_input_kept(held());
}

}  // namespace kobu::services::pacing

#pragma once
// What stands the game still while the player looks at something else (the backlog) or a
// debugger has stopped it: the game's time stands (Pacing::pause) and all input is kept
// from it (the runtime's own keys still come). Each holder holds and lets go on its own;
// the game goes on once no one holds it.
#include <cstdint>

#include "platform/window_system.h"
#include "services/pacing/pacing.h"

namespace kobu::services::pacing {

enum class Holder : std::uint32_t { Backlog = 1, Debugger = 2, StateMenu = 4 };

class GameHold {
 public:
  GameHold(Pacing& pacing, platform::WindowSystem& windows) : pacing_(pacing), windows_(windows) {}
  // Gives the game back when it goes (a holder that forgot lets go).
  ~GameHold();
  GameHold(const GameHold&) = delete;
  GameHold& operator=(const GameHold&) = delete;

  void hold(Holder who, bool on);
  bool held() const { return holders_ != 0; }
  bool held_by(Holder who) const { return (holders_ & static_cast<std::uint32_t>(who)) != 0; }

 private:
  Pacing& pacing_;
  platform::WindowSystem& windows_;
  std::uint32_t holders_ = 0;
};

}  // namespace kobu::services::pacing

#pragma once
// The keys the runtime keeps for itself (fast-forward, the backlog), told to whoever
// listens instead of reaching the game.
namespace kobu::engine {

class KeptKeyListener {
 public:
  virtual ~KeptKeyListener() = default;
  virtual void kept_key(int virtual_key, bool down) = 0;
};

}  // namespace kobu::engine

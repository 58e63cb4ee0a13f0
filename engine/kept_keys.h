#pragma once
// The keys the runtime keeps for itself (fast-forward, the backlog), told to whoever
// listens instead of reaching the game.
namespace kobu::engine {

class KeptKeyListener {
 public:
  virtual ~KeptKeyListener() = default;
  virtual void kept_key(int virtual_key, bool down) = 0;
  // While the program keeps all input (an overlay has it): a key held down repeats, and
  // the wheel turns (120 a notch, positive away from the user).
  virtual void kept_key_repeated(int /*virtual_key*/) {}
  virtual void kept_wheel(int /*delta*/) {}
  // A left press at that point of the window's client area.
  virtual void kept_click(int /*x*/, int /*y*/) {}
};

}  // namespace kobu::engine

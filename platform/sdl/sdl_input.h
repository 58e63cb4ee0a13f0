#pragma once
#include "platform/input.h"
#include "platform/sdl/key_state_table.h"

namespace kobu::platform::sdl {

// Polled input: the key table the window system keeps from SDL's events, SDL's mouse
// position and SDL's cursor. Main thread only.
class SdlInput final : public Input {
 public:
  explicit SdlInput(KeyStateTable& keys) : keys_(keys) {}

  KeyboardState keyboard_state() override;
  std::int16_t key_state(int virtual_key) override;
  // Only the table changes: the game calls this to forget a key it has acted on, and no
  // message is expected for it.
  void send_key_up(int virtual_key) override;
  Point cursor_position() override;
  int show_cursor(bool show) override;

 private:
  KeyStateTable& keys_;
  int cursor_count_ = 0;
};

}  // namespace kobu::platform::sdl

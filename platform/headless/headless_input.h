#pragma once
#include "platform/input.h"

namespace kobu::platform {

// The keyboard-state table and the cursor of a headless run, changed only by the input
// source (tests, the input file).
class HeadlessInput final : public Input {
 public:
  HeadlessInput() { keys_.fill(0); }
  KeyboardState keyboard_state() override { return keys_; }
  std::int16_t key_state(int virtual_key) override;
  void send_key_up(int virtual_key) override;
  Point cursor_position() override { return cursor_; }
  int show_cursor(bool show) override { return show ? ++cursor_count_ : --cursor_count_; }

  // Sets the held bit; a press of a toggle key (Caps, Num and Scroll Lock) flips its toggle.
  void set_key(int virtual_key, bool down);
  void set_cursor_position(Point p) { cursor_ = p; }
  int cursor_count() const { return cursor_count_; }

 private:
  KeyboardState keys_;
  Point cursor_;
  int cursor_count_ = 0;
};

}  // namespace kobu::platform

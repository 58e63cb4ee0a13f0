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

  void set_cursor_position(Point p) override { cursor_ = p; }
  int joystick_count() override { return joystick_connected_ ? 2 : 0; }
  bool joystick_basic(int id, JoystickState& state) override;
  bool joystick_extended(int id, JoystickState& state) override;
  // The input method is recorded for tests: open or closed, and the last composition
  // position with the window it was asked for.
  bool ime_open(WindowHandle) override { return ime_open_; }
  void set_ime_open(WindowHandle, bool open) override {
    ime_open_ = open;
    ++ime_switches_;
  }
  void set_ime_composition_position(WindowHandle window, Point client_point) override {
    ime_window_ = window;
    ime_position_ = client_point;
  }

  // Sets the held bit; a press of a toggle key (Caps, Num and Scroll Lock) flips its toggle.
  void set_key(int virtual_key, bool down);
  // A joystick 0 for tests and input files; none until one is connected.
  void connect_joystick(const JoystickState& state) {
    joystick_connected_ = true;
    joystick_ = state;
  }
  int cursor_count() const { return cursor_count_; }
  // How often the input method was opened or closed; the window and point of the last
  // composition position.
  int ime_switches() const { return ime_switches_; }
  WindowHandle ime_window() const { return ime_window_; }
  Point ime_position() const { return ime_position_; }

 private:
  KeyboardState keys_;
  Point cursor_;
  int cursor_count_ = 0;
  bool joystick_connected_ = false;
  JoystickState joystick_;
  bool ime_open_ = false;
  int ime_switches_ = 0;
  WindowHandle ime_window_ = kNoWindow;
  Point ime_position_;
};

}  // namespace kobu::platform

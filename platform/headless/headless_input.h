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
  void restore_keyboard_state(const KeyboardState& keys) override { keys_ = keys; }
  Point cursor_position() override { return cursor_; }
  int show_cursor(bool show) override { return show ? ++cursor_count_ : --cursor_count_; }

  void set_cursor_position(Point p) override { cursor_ = p; }
  // The shape is recorded for tests: a system shape, or the resource number of a picture.
  void set_system_cursor(SystemCursor shape) override {
    system_cursor_ = shape;
    cursor_resource_ = 0;
    ++cursor_changes_;
  }
  void set_cursor_picture(const CursorPicture& cursor) override {
    cursor_resource_ = cursor.picture.resource;
    ++cursor_changes_;
  }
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
  bool ime_composing(WindowHandle) override { return ime_composing_; }
  void close_ime_status_window(WindowHandle window) override {
    ++ime_status_closes_;
    ime_status_window_ = window;
  }

  // Sets the held bit; a press of a toggle key (Caps, Num and Scroll Lock) flips its toggle.
  void set_key(int virtual_key, bool down);
  // A joystick 0 for tests and input files; none until one is connected.
  void connect_joystick(const JoystickState& state) {
    joystick_connected_ = true;
    joystick_ = state;
  }
  int cursor_count() const { return cursor_count_; }
  // The last shape set: the picture's resource number, or 0 with the system shape; and
  // how often a shape was set.
  int cursor_resource() const { return cursor_resource_; }
  SystemCursor system_cursor() const { return system_cursor_; }
  int cursor_changes() const { return cursor_changes_; }
  // Stands for the user typing into the input method (true) until the text is handed
  // over or dropped (false).
  void set_ime_composing(bool composing) { ime_composing_ = composing; }
  // How often the input method was opened or closed; the window and point of the last
  // composition position.
  int ime_switches() const { return ime_switches_; }
  // How often the status window was closed, and for which window last.
  int ime_status_closes() const { return ime_status_closes_; }
  WindowHandle ime_status_window() const { return ime_status_window_; }
  WindowHandle ime_window() const { return ime_window_; }
  Point ime_position() const { return ime_position_; }

 private:
  KeyboardState keys_;
  Point cursor_;
  int cursor_count_ = 0;
  SystemCursor system_cursor_ = SystemCursor::Arrow;
  int cursor_resource_ = 0;
  int cursor_changes_ = 0;
  bool joystick_connected_ = false;
  JoystickState joystick_;
  bool ime_open_ = false;
  bool ime_composing_ = false;
  int ime_switches_ = 0;
  int ime_status_closes_ = 0;
  WindowHandle ime_status_window_ = kNoWindow;
  WindowHandle ime_window_ = kNoWindow;
  Point ime_position_;
};

}  // namespace kobu::platform

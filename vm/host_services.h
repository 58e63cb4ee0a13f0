#pragma once
// What the machine's commands need from the program around it: the typed characters, the
// input method and the title of the main window, and the text font's face. The host fills
// these in (engine/vm_host_services.h); a machine on its own answers with the neutral
// results below: no characters, no input method, no window, no fonts.
#include <cstdint>
#include <string_view>

namespace kobu::vm {

class HostServices {
 public:
  virtual ~HostServices() = default;

  // The typed-character queue, oldest first: takes the oldest code off the queue (the
  // others move up), or 0 when it is empty; and empties it.
  virtual std::int32_t take_char() { return 0; }
  virtual void clear_chars() {}

  // The input method of the main window: places its composition window at (x, y) in
  // client coordinates; closes it (and its status window) when it is open; opens it when
  // it is closed.
  virtual void set_ime_position(std::int32_t /*x*/, std::int32_t /*y*/) {}
  virtual void ime_off() {}
  virtual void ime_on() {}

  // The text font's face (CP932): the font selection, where the user may choose another
  // face; the choice of the first usable face whose name contains `text` (false, and no
  // change, when there is none); the current face.
  virtual void font_dialog() {}
  virtual bool font_auto_select(std::string_view /*text*/) { return false; }
  virtual std::string_view font_face() { return {}; }

  // Shows the title scripts set (CP932) on the main window, when there is one.
  virtual void show_window_title(std::string_view /*title*/) {}
};

}  // namespace kobu::vm

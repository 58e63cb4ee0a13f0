#pragma once
// A way to work the SDL dialogs without a person: after every frame a driver sees what the
// dialog drew and says where the pointer is, whether its button is held, and which key or
// close request comes next. The dialog takes that as it takes a user's input, so every
// control behaves as it does under a real pointer. Tests use it; SDL types stay out.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kobu::platform::sdl {

// A message box's icon has the MB_ICON... value as its id, and each run of its text the
// number of the line it is on (from 0).
enum class DialogItem { Picture, Group, Radio, Button, List, ListEntry, Label, Icon, Text };

struct DialogItemView {
  DialogItem kind = DialogItem::Label;
  int id = 0;  // the control's number; for a list entry its index
  std::string text;  // UTF-8
  float x = 0, y = 0, width = 0, height = 0;  // in the dialog window's pixels
  bool enabled = true;
  bool checked = false;  // a checked radio button, the highlighted list entry
  std::string font;  // UTF-8 face name the text is drawn in; empty: the dialog's own font
};

struct DialogFrame {
  std::string title;  // UTF-8
  int x = 0, y = 0;  // the window's place on the desktop
  int width = 0, height = 0;
  int number = 0;  // frames drawn so far, counting this one
  std::vector<DialogItemView> items;
  // 0xAARRGGBB, top row first: what this frame drew, when the driver asked for it.
  std::vector<std::uint32_t> pixels;

  const DialogItemView* find(DialogItem kind, int id) const {
    for (const DialogItemView& item : items) {
      if (item.kind == kind && item.id == id) return &item;
    }
    return nullptr;
  }
};

enum class DialogKey { None, Enter, Escape, Up, Down, Left, Right, Home, End, Y, N };

struct DialogInput {
  float x = -1, y = -1;  // pointer position for the next frame
  bool button_down = false;
  DialogKey key = DialogKey::None;  // pressed and released before the next frame
  bool close = false;               // the window's close button
  bool capture = false;             // the next frame's pixels are wanted
};

using DialogDriver = std::function<DialogInput(const DialogFrame&)>;

}  // namespace kobu::platform::sdl

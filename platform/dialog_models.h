#pragma once
// What the launcher and the font selection show, and what they give back. The host fills
// the models (every rule of those dialogs is the host's); a platform only shows them and
// reports the button and the final state of the controls. Texts are CP932.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/window_system.h"

namespace kobu::platform {

// A control of a dialog, by its number in the dialog's template. For a radio button or a
// check box `checked` is its state; for a text, `text` is what it shows.
struct DialogControl {
  int id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
};

// A picture: 0xAARRGGBB pixels, top row first; alpha is ignored (pictures are opaque).
struct DialogPicture {
  int resource = 0;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// The settings dialog shown before the game starts.
struct LauncherModel {
  int dialog = 0;  // template number
  std::string caption;
  ProgramPicture icon;  // the dialog window's icon, as the desktop shows it; none when empty
  DialogPicture picture;
  std::string display_group;           // the group around the radio buttons
  std::vector<DialogControl> radios;   // one group: at most one is checked
  DialogControl start_button;          // each button ends the dialog with its id;
  DialogControl end_button;            // closing the dialog answers with this one
  // Controls the template holds but never shows: texts, check boxes and group boxes.
  // They keep what they were set to.
  std::vector<DialogControl> hidden_texts;
  std::vector<DialogControl> hidden_checks;
};

struct LauncherResult {
  int button = 0;         // start_button.id or end_button.id
  int checked_radio = 0;  // id of the checked radio button; 0 when none is
  std::vector<DialogControl> checks;  // every check box of the model, as it was left

  bool checked(int id) const {
    for (const DialogControl& c : checks) {
      if (c.id == id) return c.checked;
    }
    return false;
  }
};

// The label's font: cell height and average character width in pixels.
struct DialogFont {
  int height = 0, width = 0;
};

// The font selection: a list of faces and a label drawn in the highlighted one.
struct FontDialogModel {
  int dialog = 0;  // template number
  std::string caption;
  WindowHandle owner = kNoWindow;
  int list_id = 0;
  std::vector<std::string> faces;  // CP932 face names, as the list shows them
  int selected = -1;               // index into faces; -1 for none
  DialogControl label;             // drawn in the highlighted face
  DialogFont label_font;
  DialogControl ok_button;         // each button ends the dialog with its id;
  DialogControl cancel_button;     // closing the dialog answers with this one
};

struct FontDialogResult {
  int button = 0;
  int selected = -1;  // the face highlighted when the dialog ended; -1 for none
};

}  // namespace kobu::platform

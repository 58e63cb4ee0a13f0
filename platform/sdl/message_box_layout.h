#pragma once
// What a message box holds and where its parts go, apart from any drawing: the buttons and
// the icon of each box type, the answers given when nobody can work the box, and the
// geometry of the box around a text of a given size.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/platform_options.h"
#include "platform/window_system.h"

namespace kobu::platform::sdl {

struct BoxButton {
  int id;                   // IDOK, IDCANCEL, IDYES, IDNO
  const char* label;        // UTF-8, as a Japanese Windows labels it; "&" marks the accelerator
  const char* plain_label;  // ASCII, for SDL's own box, whose X11 core fonts have no Japanese
  bool return_key;          // chosen by Return
  bool escape_key;          // chosen by Escape and by closing the box
};

enum class BoxIcon { None, Error, Question, Warning, Information };

// The buttons of a message box type, left to right in the order Windows shows them. The
// first button is the default one. Types the games never use (abort/retry/ignore, ...)
// fall back to a single OK.
std::vector<BoxButton> message_box_buttons(std::uint32_t type);

BoxIcon message_box_icon(std::uint32_t type);

// A label as it is shown: "はい(&Y)" reads "はい(Y)" ("&&" is a plain "&").
std::string shown_label(const char* label);
// The key that presses a button: the lower-case ASCII letter after the "&"; 0 for none.
char accelerator(const char* label);

// The answer of a box that could not be shown at all: Cancel where the box has one, No in a
// Yes/No box, OK in a box of one button. Never Yes: nobody agreed to anything.
int cancelling_button(std::uint32_t type);
// The answer of a box nobody can see (no desktop): the preset's button when the box has
// it ("ok" and "yes" both press OK, but only "yes" presses Yes), else cancelling_button().
int unattended_button(BoxAnswer answer, std::uint32_t type);

// The geometry of a box, in pixels of its window. A white panel holds the icon at the top
// left and the text beside it; a grey strip below holds the buttons, right-aligned, all
// of one width.
inline constexpr int kBoxMargin = 16;          // around the icon and the text
inline constexpr int kBoxIconSize = 32;
inline constexpr int kBoxIconGap = 12;         // between the icon and the text
inline constexpr int kBoxButtonWidth = 104;    // fits "キャンセル" at 16 pixels; wider labels widen it
inline constexpr int kBoxButtonPadding = 12;   // between a label and its button's sides
inline constexpr int kBoxButtonHeight = 26;
inline constexpr int kBoxButtonGap = 8;
inline constexpr int kBoxStripPadding = 10;    // above and below the buttons
inline constexpr int kBoxMinWidth = 240;
// Lines wrap at this width (37 full-width characters at 16 pixels), or sooner when the
// desktop is too narrow for it.
inline constexpr int kBoxMaxTextWidth = 600;

struct BoxGeometry {
  Size window;
  PixelRect icon;  // empty without an icon
  PixelRect text;  // the text's own size; a single line stands centred beside the icon
  PixelRect strip;
  std::vector<PixelRect> buttons;
};

BoxGeometry message_box_geometry(Size text, bool has_icon, int button_count, int button_width = kBoxButtonWidth);
// Button `index` of `count` in a box of size `box`.
PixelRect message_box_button(Size box, int count, int index, int button_width = kBoxButtonWidth);
// The widest the text may be for a box that fits a desktop `desktop_width` wide.
int message_box_text_limit(int desktop_width, bool has_icon);

}  // namespace kobu::platform::sdl

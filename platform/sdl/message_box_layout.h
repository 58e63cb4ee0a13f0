#pragma once
#include <cstdint>
#include <vector>

namespace kobu::platform::sdl {

struct BoxButton {
  int id;             // IDOK, IDCANCEL, IDYES, IDNO
  const char* label;  // UTF-8
  bool return_key;    // chosen by Return
  bool escape_key;    // chosen by Escape and by closing the box
};

enum class BoxIcon { None, Error, Warning, Information };

// The buttons of a message box type, left to right in the order Windows shows them. The
// first button is the default one. Types the games never use (abort/retry/ignore, ...)
// fall back to a single OK.
std::vector<BoxButton> message_box_buttons(std::uint32_t type);

// The icon of a message box type. SDL has no question icon, so MB_ICONQUESTION shows the
// information one.
BoxIcon message_box_icon(std::uint32_t type);

}  // namespace kobu::platform::sdl

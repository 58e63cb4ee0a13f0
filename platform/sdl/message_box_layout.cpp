#include "platform/sdl/message_box_layout.h"

#include "platform/dialogs.h"

namespace kobu::platform::sdl {

std::vector<BoxButton> message_box_buttons(std::uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK", true, false}, {IDCANCEL, "Cancel", false, true}};
    case MB_YESNO:
      // Windows gives a Yes/No box no cancel; Escape answers No so the box can still be left
      // from the keyboard.
      return {{IDYES, "Yes", true, false}, {IDNO, "No", false, true}};
    case MB_YESNOCANCEL:
      return {{IDYES, "Yes", true, false}, {IDNO, "No", false, false},
              {IDCANCEL, "Cancel", false, true}};
    default:
      return {{IDOK, "OK", true, true}};
  }
}

BoxIcon message_box_icon(std::uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return BoxIcon::Error;
    case MB_ICONWARNING:
      return BoxIcon::Warning;
    case MB_ICONINFORMATION:
    case MB_ICONQUESTION:
      return BoxIcon::Information;
    default:
      return BoxIcon::None;
  }
}

}  // namespace kobu::platform::sdl

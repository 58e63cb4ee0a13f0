/*
 * Decides from the type bits which buttons and icon a box has, and from the text's size where
 * everything goes. message_box_buttons is the one source for the buttons: the fallback answers
 * look them up there, so they name a button the box really has. For the geometry, the text is
 * first wrapped to message_box_text_limit, then measured, and its size handed to
 * message_box_geometry. No function here keeps any state.
 */
#include "platform/sdl/message_box_layout.h"

#include <algorithm>

#include "platform/dialogs.h"

namespace kobu::platform::sdl {
namespace {

bool has_button(std::uint32_t type, int id) {
  const std::vector<BoxButton> buttons = message_box_buttons(type);
  return std::any_of(buttons.begin(), buttons.end(), [id](const BoxButton& b) { return b.id == id; });
}

}  // namespace

std::vector<BoxButton> message_box_buttons(std::uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK", "OK", true, false}, {IDCANCEL, "キャンセル", "Cancel", false, true}};
    case MB_YESNO:
      // A Yes/No box has no cancel: Escape and the close button do nothing there.
      return {{IDYES, "はい(&Y)", "Yes", true, false}, {IDNO, "いいえ(&N)", "No", false, false}};
    case MB_YESNOCANCEL:
      return {{IDYES, "はい(&Y)", "Yes", true, false},
              {IDNO, "いいえ(&N)", "No", false, false},
              {IDCANCEL, "キャンセル", "Cancel", false, true}};
    default:
      // The list is never empty, so a caller may take its front. The lone OK answers both Return
      // and Escape.
      return {{IDOK, "OK", "OK", true, true}};
  }
}

BoxIcon message_box_icon(std::uint32_t type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
      return BoxIcon::Error;
    case MB_ICONQUESTION:
      return BoxIcon::Question;
    case MB_ICONWARNING:
      return BoxIcon::Warning;
    case MB_ICONINFORMATION:
      return BoxIcon::Information;
    default:
      return BoxIcon::None;
  }
}

std::string shown_label(const char* label) {
  std::string shown;
  for (const char* c = label; *c != '\0'; ++c) {
    // Skipping one "&" and copying what follows covers both the marker and "&&". A "&" at the very
    // end marks nothing and is shown.
    if (*c == '&' && c[1] != '\0') ++c;
    shown += *c;
  }
  return shown;
}

char accelerator(const char* label) {
  for (const char* c = label; *c != '\0'; ++c) {
    if (*c != '&' || c[1] == '\0') continue;
    // Stepping past the marked character keeps the second half of "&&" from being read as a
    // marker: "A&&B&C" gives 'c'.
    ++c;
    if (*c >= 'A' && *c <= 'Z') return static_cast<char>(*c - 'A' + 'a');
    if ((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')) return *c;
  }
  return 0;
}

int cancelling_button(std::uint32_t type) {
  if (has_button(type, IDCANCEL)) return IDCANCEL;
  if (has_button(type, IDNO)) return IDNO;
  return IDOK;
}

int unattended_button(BoxAnswer answer, std::uint32_t type) {
  int wanted = IDOK;
  switch (answer) {
    case BoxAnswer::Ok:
      wanted = IDOK;
      break;
    case BoxAnswer::Cancel:
      wanted = IDCANCEL;
      break;
    case BoxAnswer::Yes:
      wanted = has_button(type, IDYES) ? IDYES : IDOK;
      break;
    case BoxAnswer::No:
      wanted = has_button(type, IDNO) ? IDNO : IDCANCEL;
      break;
  }
  // Catches wishes the box cannot grant: Ok in a Yes/No box becomes No, and No in a box of one
  // button first turns into Cancel and ends as OK.
  return has_button(type, wanted) ? wanted : cancelling_button(type);
}

// For a text of 200 by 18 with an icon and two buttons of 104, the text starts at x 60 and the
// window is max(240, 276, 248) = 276 wide. The panel is 64 high and the strip 46, so the window is
// 110 high, and the text stands at y 23.
BoxGeometry message_box_geometry(Size text, bool has_icon, int button_count, int button_width) {
  BoxGeometry g;
  const int text_x = kBoxMargin + (has_icon ? kBoxIconSize + kBoxIconGap : 0);
  const int panel_height = 2 * kBoxMargin + std::max(has_icon ? kBoxIconSize : 0, text.height);
  const int strip_height = kBoxButtonHeight + 2 * kBoxStripPadding;
  const int buttons_width = button_count * button_width + std::max(0, button_count - 1) * kBoxButtonGap;
  g.window.width = std::max({kBoxMinWidth, text_x + text.width + kBoxMargin, buttons_width + 2 * kBoxMargin});
  g.window.height = panel_height + strip_height;
  if (has_icon) g.icon = {kBoxMargin, kBoxMargin, kBoxIconSize, kBoxIconSize};
  // A text lower than the icon stands centred beside it.
  const int text_y = has_icon && text.height < kBoxIconSize ? kBoxMargin + (kBoxIconSize - text.height) / 2 : kBoxMargin;
  g.text = {text_x, text_y, text.width, text.height};
  g.strip = {0, panel_height, g.window.width, strip_height};
  for (int i = 0; i < button_count; ++i) g.buttons.push_back(message_box_button(g.window, button_count, i, button_width));
  return g;
}

PixelRect message_box_button(Size box, int count, int index, int button_width) {
  // Places are counted from the right edge, so the last button keeps its spot whatever the count.
  // In a box 276 wide, two buttons of 104 stand at x 44 and 156.
  const int from_right = count - index;
  const int x = box.width - kBoxMargin - from_right * button_width - (from_right - 1) * kBoxButtonGap;
  return {x, box.height - kBoxStripPadding - kBoxButtonHeight, button_width, kBoxButtonHeight};
}

int message_box_text_limit(int desktop_width, bool has_icon) {
  // The smallest limit keeps a few words a line even on a tiny desktop.
  constexpr int kNarrowest = 160;
  const int around = 2 * kBoxMargin + (has_icon ? kBoxIconSize + kBoxIconGap : 0);
  if (desktop_width <= 0) return kBoxMaxTextWidth;
  // The second pair of margins is room left outside the box: a desktop 640 wide gives 640 - 76 -
  // 32 = 532 with an icon. A width of zero or less never gets here and takes the full limit.
  return std::clamp(desktop_width - around - 2 * kBoxMargin, kNarrowest, kBoxMaxTextWidth);
}

}  // namespace kobu::platform::sdl

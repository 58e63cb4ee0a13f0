/*
 * Checks the parts of a message box that need no window: its buttons and their keys, the icon, the
 * labels, the answer given without a user, and the geometry. These functions take Win32 type
 * flags, label text or measured sizes and return plain values, so exact results can be compared.
 */
#include "platform/sdl/message_box_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/dialogs.h"

namespace kobu::platform::sdl {
namespace {

using Row = std::tuple<int, std::string, std::string, bool, bool>;

// Flattens the buttons into tuples, in their order in the box, so that one comparison covers ids,
// labels and keys.
std::vector<Row> rows(std::uint32_t type) {
  std::vector<Row> out;
  for (const BoxButton& b : message_box_buttons(type)) {
    out.emplace_back(b.id, b.label, b.plain_label, b.return_key, b.escape_key);
  }
  return out;
}

TEST(MessageBoxLayout, ButtonsPerTypeWithTheJapaneseLabels) {
  // A lone OK button answers both Return and Escape.
  EXPECT_EQ(rows(MB_OK), (std::vector<Row>{{IDOK, "OK", "OK", true, true}}));
  EXPECT_EQ(rows(MB_OKCANCEL),
            (std::vector<Row>{{IDOK, "OK", "OK", true, false}, {IDCANCEL, "キャンセル", "Cancel", false, true}}));
  // Nothing answers Escape in a Yes/No box.
  EXPECT_EQ(rows(MB_YESNO),
            (std::vector<Row>{{IDYES, "はい(&Y)", "Yes", true, false}, {IDNO, "いいえ(&N)", "No", false, false}}));
  EXPECT_EQ(rows(MB_YESNOCANCEL | MB_ICONQUESTION),
            (std::vector<Row>{{IDYES, "はい(&Y)", "Yes", true, false},
                              {IDNO, "いいえ(&N)", "No", false, false},
                              {IDCANCEL, "キャンセル", "Cancel", false, true}}));
  EXPECT_EQ(rows(0x2 /* abort/retry/ignore */), rows(MB_OK));
}

TEST(MessageBoxLayout, IconPerType) {
  EXPECT_EQ(message_box_icon(MB_OK), BoxIcon::None);
  EXPECT_EQ(message_box_icon(MB_OK | MB_ICONERROR), BoxIcon::Error);
  EXPECT_EQ(message_box_icon(MB_YESNO | MB_ICONWARNING), BoxIcon::Warning);
  EXPECT_EQ(message_box_icon(MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND), BoxIcon::Information);
  EXPECT_EQ(message_box_icon(MB_YESNO | MB_ICONQUESTION), BoxIcon::Question);
  // 0x50 is an icon value beyond the four known ones, so no icon is shown.
  EXPECT_EQ(message_box_icon(MB_OK | 0x50), BoxIcon::None);
}

TEST(MessageBoxLayout, LabelsShowWithoutTheMarkAndNameTheirKey) {
  struct Case {
    const char* label;
    const char* shown;
    char key;
  };
  const Case kCases[] = {
      {"はい(&Y)", "はい(Y)", 'y'}, {"いいえ(&N)", "いいえ(N)", 'n'}, {"キャンセル", "キャンセル", 0},
      {"&retry", "retry", 'r'},     {"A && B", "A & B", 0},          {"end&", "end&", 0},
  };
  // A single & marks the next character and disappears, and the key is given in lower case. A
  // doubled one is a literal &, and one at the end has nothing to mark and stays.
  for (const Case& c : kCases) {
    EXPECT_EQ(shown_label(c.label), c.shown) << c.label;
    EXPECT_EQ(accelerator(c.label), c.key) << c.label;
  }
}

TEST(MessageBoxLayout, AnswersWithoutAUserNeverSayYesUnasked) {
  struct Case {
    std::uint32_t type;
    int cancelling, ok, cancel, yes, no;
  };
  const Case kCases[] = {
      {MB_OK, IDOK, IDOK, IDOK, IDOK, IDOK},
      {MB_OKCANCEL, IDCANCEL, IDOK, IDCANCEL, IDOK, IDCANCEL},
      {MB_YESNO, IDNO, IDNO, IDNO, IDYES, IDNO},
      {MB_YESNOCANCEL, IDCANCEL, IDCANCEL, IDCANCEL, IDYES, IDNO},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    // The icon flag is added to show that it does not disturb the choice of button.
    EXPECT_EQ(cancelling_button(c.type | MB_ICONQUESTION), c.cancelling);
    // In a Yes/No box a preset Ok gives IDNO, and in a Yes/No/Cancel box IDCANCEL; IDYES needs a
    // preset Yes.
    EXPECT_EQ(unattended_button(BoxAnswer::Ok, c.type), c.ok);
    EXPECT_EQ(unattended_button(BoxAnswer::Cancel, c.type), c.cancel);
    EXPECT_EQ(unattended_button(BoxAnswer::Yes, c.type), c.yes);
    EXPECT_EQ(unattended_button(BoxAnswer::No, c.type), c.no);
  }
}

TEST(MessageBoxLayout, GeometryAroundTheText) {
  // Two lines beside an icon, two buttons.
  const BoxGeometry g = message_box_geometry({300, 34}, true, 2);
  // The width is margin, icon, gap, text and margin: 376. The height takes the taller of text (34)
  // and icon (32), between two margins and above the 46 of the strip.
  EXPECT_EQ(g.window, (Size{16 + 32 + 12 + 300 + 16, 16 + 34 + 16 + 46}));
  EXPECT_EQ(g.icon, (PixelRect{16, 16, 32, 32}));
  EXPECT_EQ(g.text, (PixelRect{60, 16, 300, 34}));
  EXPECT_EQ(g.strip, (PixelRect{0, 66, 376, 46}));
  ASSERT_EQ(g.buttons.size(), 2u);
  // Buttons are set from the right edge: the last starts at 376 - 16 - 104 = 256, the first at 256
  // - 8 - 104 = 144.
  EXPECT_EQ(g.buttons[0], (PixelRect{376 - 16 - 104 - 8 - 104, 76, 104, 26}));
  EXPECT_EQ(g.buttons[1], (PixelRect{376 - 16 - 104, 76, 104, 26}));

  // One line stands centred beside the icon; a short text keeps the smallest width.
  const BoxGeometry one = message_box_geometry({40, 16}, true, 1);
  // The contents need just 16 + 32 + 12 + 40 + 16 = 116, so the smallest width of 240 holds, and
  // the icon sets the height.
  EXPECT_EQ(one.window, (Size{240, 16 + 32 + 16 + 46}));
  EXPECT_EQ(one.text, (PixelRect{60, 16 + 8, 40, 16}));
  EXPECT_EQ(one.buttons.at(0), (PixelRect{240 - 16 - 104, 64 + 10, 104, 26}));

  // Without an icon the text starts at the margin; three buttons widen the box.
  const BoxGeometry plain = message_box_geometry({100, 16}, false, 3, 110);
  EXPECT_EQ(plain.icon, PixelRect{});
  EXPECT_EQ(plain.text, (PixelRect{16, 16, 100, 16}));
  // The last argument replaces the button width of 104. The buttons need 378, more than the 132 of
  // the text.
  EXPECT_EQ(plain.window, (Size{16 + 3 * 110 + 2 * 8 + 16, 16 + 16 + 16 + 46}));
  EXPECT_EQ(plain.buttons.at(0).x, 16);
}

TEST(MessageBoxLayout, TextLimitFollowsANarrowDesktop) {
  EXPECT_EQ(message_box_text_limit(1920, true), kBoxMaxTextWidth);
  // A desktop width of 0 sets no limit of its own.
  EXPECT_EQ(message_box_text_limit(0, true), kBoxMaxTextWidth);
  EXPECT_EQ(message_box_text_limit(640, true), 640 - 2 * 16 - 32 - 12 - 2 * 16);
  EXPECT_EQ(message_box_text_limit(640, false), 640 - 4 * 16);
  // 100 - 4 * 16 would leave 36, so the lower bound of 160 applies.
  EXPECT_EQ(message_box_text_limit(100, false), 160);
}

}  // namespace
}  // namespace kobu::platform::sdl

#include "platform/sdl/message_box_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/dialogs.h"

namespace kobu::platform::sdl {
namespace {

using Row = std::tuple<int, std::string, bool, bool>;

std::vector<Row> rows(std::uint32_t type) {
  std::vector<Row> out;
  for (const BoxButton& b : message_box_buttons(type)) {
    out.emplace_back(b.id, b.label, b.return_key, b.escape_key);
  }
  return out;
}

TEST(MessageBoxLayout, ButtonsPerType) {
  EXPECT_EQ(rows(MB_OK), (std::vector<Row>{{IDOK, "OK", true, true}}));
  EXPECT_EQ(rows(MB_OKCANCEL),
            (std::vector<Row>{{IDOK, "OK", true, false}, {IDCANCEL, "Cancel", false, true}}));
  EXPECT_EQ(rows(MB_YESNO),
            (std::vector<Row>{{IDYES, "Yes", true, false}, {IDNO, "No", false, true}}));
  EXPECT_EQ(rows(MB_YESNOCANCEL | MB_ICONQUESTION),
            (std::vector<Row>{{IDYES, "Yes", true, false},
                              {IDNO, "No", false, false},
                              {IDCANCEL, "Cancel", false, true}}));
  EXPECT_EQ(rows(0x2 /* abort/retry/ignore */), rows(MB_OK));
}

TEST(MessageBoxLayout, IconPerType) {
  EXPECT_EQ(message_box_icon(MB_OK), BoxIcon::None);
  EXPECT_EQ(message_box_icon(MB_OK | MB_ICONERROR), BoxIcon::Error);
  EXPECT_EQ(message_box_icon(MB_YESNO | MB_ICONWARNING), BoxIcon::Warning);
  EXPECT_EQ(message_box_icon(MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND), BoxIcon::Information);
  EXPECT_EQ(message_box_icon(MB_YESNO | MB_ICONQUESTION), BoxIcon::Information);
}

}  // namespace
}  // namespace kobu::platform::sdl

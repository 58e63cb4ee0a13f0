/*
 * Checks how a font face gets into the settings, either by searching the face list for a text or
 * by asking the user in a dialog. Fixture runs both on a headless platform that answers dialogs by
 * itself and records what they showed. The tests write in UTF-8 and convert with sjis(), because
 * face names and settings hold Shift-JIS bytes. A test sets faces, settings and the dialog's
 * answer first, makes the call, then reads font_face and the recorded model.
 */
#include "screen/font_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"
#include "tests/support/base_services.h"

namespace kobu::screen {
namespace {

using platform::sjis;

// Base services on a headless platform whose faces are "ＭＳ ゴシック", "ＭＳ 明朝",
// "IPAゴシック", "IPA明朝".
struct Fixture {
  // Declaration order matters: services is built on platform, and settings refers into services,
  // so both must come after what they use.
  platform::HeadlessPlatform platform;
  testing::BaseServices services{platform};
  base::Settings& settings = services.settings;

  // The answer goes in through the platform's options at construction, which is why a test with
  // several answers builds a Fixture for each.
  explicit Fixture(platform::BoxAnswer answer = platform::BoxAnswer::Ok)
      : platform([&] {
          platform::PlatformOptions o;
          o.answer = answer;
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
  }

  bool select(std::string_view text_utf8) { return font_auto_select(settings, platform, sjis(text_utf8)); }
  bool dialog() { return font_dialog(settings, platform, services.diagnostics, 5); }
};

TEST(FontAutoSelect, StartUpOrderFindsMinchoThenGothic) {
  Fixture f;
  EXPECT_TRUE(f.select("ＭＳ 明朝"));
  EXPECT_EQ(f.settings.font_face, sjis("ＭＳ 明朝"));

  // A machine without a mincho face: the second try of start-up finds the gothic one.
  f.settings.font_face.clear();
  f.platform.fonts().set_faces({sjis("IPAゴシック"), sjis("ＭＳ ゴシック")});
  // A failed search returns false and leaves the face empty, so the caller can tell that a second
  // try is needed.
  EXPECT_FALSE(f.select("ＭＳ 明朝"));
  EXPECT_EQ(f.settings.font_face, "");
  // The list now starts with the IPA face, which does not contain the full text, so the search
  // goes on to the second entry.
  EXPECT_TRUE(f.select("ＭＳ ゴシック"));
  EXPECT_EQ(f.settings.font_face, sjis("ＭＳ ゴシック"));
}

TEST(FontAutoSelect, FirstFaceContainingTheTextWins) {
  struct Case {
    const char* text;
    const char* face;
  };
  // Any part of a name will do: "A明" matches across the change from Latin to Japanese letters, and
  // "明朝" takes the MS face because it is listed before the IPA one.
  const Case kCases[] = {
      {"明朝", "ＭＳ 明朝"},
      {"ゴシック", "ＭＳ ゴシック"},
      {"IPA", "IPAゴシック"},
      {"A明", "IPA明朝"},
      {"", "ＭＳ ゴシック"},
  };
  for (const Case& c : kCases) {
    Fixture f;
    EXPECT_TRUE(f.select(c.text)) << c.text;
    EXPECT_EQ(f.settings.font_face, sjis(c.face)) << c.text;
  }
}

TEST(FontAutoSelect, NotFoundKeepsTheFace) {
  Fixture f;
  f.settings.font_face = sjis("IPA明朝");
  EXPECT_FALSE(f.select("Arial"));
  EXPECT_FALSE(f.select("ipa"));  // the match is exact, letter case included
  EXPECT_EQ(f.settings.font_face, sjis("IPA明朝"));
}

TEST(FontAutoSelect, MatchesOnlyOnCharacterBoundaries) {
  // "ア" is 0x83 0x41: its trail byte is "A", but "A" alone is not in the name "ア".
  Fixture f;
  // "ア" comes first on purpose: a plain byte search for 0x41 would stop at its trail byte and pick
  // the wrong face.
  f.platform.fonts().set_faces({sjis("ア"), sjis("Aゴシック")});
  EXPECT_TRUE(f.select("A"));
  EXPECT_EQ(f.settings.font_face, sjis("Aゴシック"));
}

TEST(FontAutoSelect, LongNamesAreCutToTheSettingsSize) {
  Fixture f;
  // 257 bytes: "明" still fits in 255, "朝" does not.
  f.platform.fonts().set_faces({std::string(253, 'x') + sjis("明朝")});
  // The search still counts as a success, though 253 + 2 = 255 bytes are stored and the setting no
  // longer equals the listed name.
  EXPECT_TRUE(f.select("x"));
  EXPECT_EQ(f.settings.font_face, std::string(253, 'x') + sjis("明"));
}

TEST(FontDialog, ShowsTheFacesWithTheCurrentOneHighlighted) {
  Fixture f;
  f.settings.font_face = sjis("IPAゴシック");
  f.dialog();
  const platform::FontDialogModel& m = f.platform.dialogs().font_dialogs().at(0).model;
  EXPECT_EQ(m.dialog, 111);
  EXPECT_EQ(m.caption, sjis("フォント選択"));
  EXPECT_EQ(m.owner, 5u);
  EXPECT_EQ(m.list_id, 1009);
  EXPECT_EQ(m.faces, f.platform.fonts().usable_font_faces());
  // The index counts from 0 in the platform's face order, where IPAゴシック is third.
  EXPECT_EQ(m.selected, 2);
  EXPECT_EQ(m.label.id, 1011);
  EXPECT_EQ(m.label.text, sjis("下のフォントから選んでください"));
  EXPECT_EQ(m.label_font.height, 16);
  EXPECT_EQ(m.label_font.width, 8);
  EXPECT_EQ(m.ok_button.id, 1);
  EXPECT_EQ(m.ok_button.text, sjis("これで決定"));
  EXPECT_EQ(m.cancel_button.id, 2);
  EXPECT_EQ(m.cancel_button.text, sjis("元に戻そう"));
}

TEST(FontDialog, AFaceNotListedHighlightsNone) {
  Fixture f;
  f.settings.font_face = sjis("ＭＳ Ｐゴシック");
  EXPECT_FALSE(f.dialog());  // OK with nothing highlighted takes nothing
  EXPECT_EQ(f.platform.dialogs().font_dialogs().at(0).model.selected, -1);
  EXPECT_EQ(f.settings.font_face, sjis("ＭＳ Ｐゴシック"));
}

TEST(FontDialog, OkTakesTheHighlightedFaceTheOtherButtonKeepsTheOldOne) {
  struct Case {
    platform::BoxAnswer answer;
    const char* highlighted;
    bool taken;
    const char* face;
  };
  // Yes acts like OK and No like Cancel. In the refusing rows another face is highlighted, so a
  // wrongly taken choice would show in font_face.
  const Case kCases[] = {
      {platform::BoxAnswer::Ok, "IPA明朝", true, "IPA明朝"},
      {platform::BoxAnswer::Yes, "", true, "ＭＳ 明朝"},  // the face it opened with
      {platform::BoxAnswer::Cancel, "IPA明朝", false, "ＭＳ 明朝"},
      {platform::BoxAnswer::No, "IPA明朝", false, "ＭＳ 明朝"},
  };
  for (const Case& c : kCases) {
    Fixture f(c.answer);
    f.settings.font_face = sjis("ＭＳ 明朝");
    // The choice has to be in place before dialog(), which returns with the answer already given.
    f.platform.dialogs().choose_face(sjis(c.highlighted));
    EXPECT_EQ(f.dialog(), c.taken) << c.highlighted;
    EXPECT_EQ(f.settings.font_face, sjis(c.face)) << c.highlighted;
  }
}

TEST(FontDialog, DialogShownOnlyOverFullScreenDirect3DAndCursorShows) {
  struct Case {
    int fullscreen, use_direct3d;
    bool shown;
  };
  const Case kCases[] = {{1, 1, true}, {1, 0, false}, {0, 1, false}};
  for (const Case& c : kCases) {
    Fixture f;
    f.services.state.fullscreen = c.fullscreen;
    f.settings.use_direct3d = c.use_direct3d;
    f.platform.input().show_cursor(false);
    // Both values start out wrong, so the checks below fail if the dialog never opens and the
    // callback never runs.
    bool during = !c.shown;
    int cursor = -100;
    f.platform.dialogs().set_on_dialog_open([&](const std::string& caption) {
      EXPECT_EQ(caption, sjis("フォント選択"));
      // Read while the dialog is open, because the flag must be down again once dialog() returns.
      during = f.services.diagnostics.dialog_shown();
      cursor = f.platform.input().cursor_count();
    });
    f.dialog();
    EXPECT_EQ(during, c.shown) << c.fullscreen << " " << c.use_direct3d;
    // The cursor was hidden before the call, so a count of 0 here means the dialog brought it
    // back.
    EXPECT_EQ(cursor, 0);
    EXPECT_FALSE(f.services.diagnostics.dialog_shown());
  }
}

}  // namespace
}  // namespace kobu::screen

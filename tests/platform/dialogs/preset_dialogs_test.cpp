/*
 * Checks how a preset answer takes the place of a user's click in the launcher and the font
 * dialog. Each case builds a fresh model, turns it and the answer into a result, then compares the
 * transcript and the note made from that result. Ok and Yes press the first button, Cancel and No
 * the second.
 */
#include "platform/dialogs/preset_dialogs.h"

#include <gtest/gtest.h>

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

// Radio 4 is the only one checked. The end button and the Sound check share the id 2, so a pressed
// end button must not make checked(2) true.
LauncherModel launcher() {
  LauncherModel m;
  m.caption = sjis("ゲーム設定");
  m.radios = {{3, sjis("使わない")}, {4, sjis("二番目"), true, true}, {5, sjis("三番目"), false}};
  m.start_button = {1, sjis("ゲーム開始")};
  m.end_button = {2, sjis("終了する")};
  m.hidden_checks = {{14, "MMX", true, true}, {2, "Sound", true, false}};
  return m;
}

// selected counts from 0 in faces, so 1 highlights the second face; the cases below use -1 for
// none.
FontDialogModel font_dialog() {
  FontDialogModel m;
  m.caption = sjis("フォント選択");
  m.faces = {sjis("甲"), sjis("乙")};
  m.selected = 1;
  m.ok_button = {1, sjis("これで決定")};
  m.cancel_button = {2, sjis("元に戻そう")};
  return m;
}

TEST(PresetDialogs, LauncherStartsWithTheModelsStateOrEnds) {
  struct Case {
    BoxAnswer answer;
    int button;
    const char* transcript;
    const char* note;
  };
  const Case kCases[] = {
      {BoxAnswer::Ok, 1, "[ゲーム設定] ゲーム開始: 二番目\n",
       "kobu: the launcher was answered by the --answer preset (ok): the game starts\n"},
      {BoxAnswer::Yes, 1, "[ゲーム設定] ゲーム開始: 二番目\n",
       "kobu: the launcher was answered by the --answer preset (yes): the game starts\n"},
      {BoxAnswer::Cancel, 2, "[ゲーム設定] 終了する\n",
       "kobu: the launcher was answered by the --answer preset (cancel): the program ends\n"},
      {BoxAnswer::No, 2, "[ゲーム設定] 終了する\n",
       "kobu: the launcher was answered by the --answer preset (no): the program ends\n"},
  };
  for (const Case& c : kCases) {
    const LauncherModel model = launcher();
    const LauncherResult result = preset_launcher_result(model, c.answer);
    EXPECT_EQ(result.button, c.button);
    // The answer decides only the button: the radio and the checks come from the model even when
    // the program ends.
    EXPECT_EQ(result.checked_radio, 4);
    EXPECT_TRUE(result.checked(14));
    EXPECT_FALSE(result.checked(2));
    // An id that no check has reads as unchecked.
    EXPECT_FALSE(result.checked(99));
    EXPECT_EQ(launcher_transcript(model, result), c.transcript);
    EXPECT_EQ(launcher_answer_note(c.answer, model, result), c.note);
  }
}

TEST(PresetDialogs, LauncherWithNothingCheckedTellsOnlyTheButton) {
  LauncherModel model = launcher();
  // Index 1 is radio 4. With it cleared, checked_radio is 0 and the transcript drops the colon and
  // the name.
  model.radios[1].checked = false;
  const LauncherResult result = preset_launcher_result(model, BoxAnswer::Ok);
  EXPECT_EQ(result.checked_radio, 0);
  EXPECT_EQ(launcher_transcript(model, result), "[ゲーム設定] ゲーム開始\n");
}

TEST(PresetDialogs, FontDialogTakesTheHighlightedFaceOrGoesBack) {
  struct Case {
    BoxAnswer answer;
    int selected;
    int button;
    const char* transcript;
    // Only the part that names the answer; the check in the loop adds the common start and the
    // ending.
    const char* note;
  };
  const char* kTaken = "the highlighted face is taken\n";
  const char* kKept = "the face stays as it was\n";
  const Case kCases[] = {
      {BoxAnswer::Ok, 1, 1, "[フォント選択] これで決定: 乙\n", "(ok): "},
      {BoxAnswer::Yes, 0, 1, "[フォント選択] これで決定: 甲\n", "(yes): "},
      // OK with nothing highlighted takes no face.
      {BoxAnswer::Ok, -1, 1, "[フォント選択] これで決定\n", "(ok): "},
      {BoxAnswer::Cancel, 1, 2, "[フォント選択] 元に戻そう\n", "(cancel): "},
      {BoxAnswer::No, 1, 2, "[フォント選択] 元に戻そう\n", "(no): "},
  };
  for (const Case& c : kCases) {
    FontDialogModel model = font_dialog();
    model.selected = c.selected;
    const FontDialogResult result = preset_font_result(model, c.answer);
    EXPECT_EQ(result.button, c.button);
    // The highlight is handed back even on Cancel, so selected alone does not tell that a face was
    // taken.
    EXPECT_EQ(result.selected, c.selected);
    EXPECT_EQ(font_dialog_transcript(model, result), c.transcript);
    // Both conditions are needed: Ok with -1 presses button 1, yet its note says the face stays.
    const bool taken = c.button == 1 && c.selected >= 0;
    EXPECT_EQ(font_dialog_answer_note(c.answer, model, result),
              std::string("kobu: the font selection was answered by the --answer preset ") + c.note +
                  (taken ? kTaken : kKept));
  }
}

}  // namespace
}  // namespace kobu::platform

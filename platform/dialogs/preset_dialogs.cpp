/*
 * Answers the launcher and the font selection from a preset, and words the lines that tell of it.
 * A result is built from the model first; the transcript and the note then read that result
 * against the same model, comparing button ids to learn what was pressed. No state is kept between
 * calls, and the text is returned, not printed.
 */
#include "platform/dialogs/preset_dialogs.h"

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

bool affirmative(BoxAnswer answer) { return answer == BoxAnswer::Ok || answer == BoxAnswer::Yes; }

// The value of --answer that stands for the preset.
const char* answer_name(BoxAnswer answer) {
  switch (answer) {
    case BoxAnswer::Ok: return "ok";
    case BoxAnswer::Cancel: return "cancel";
    case BoxAnswer::Yes: return "yes";
    case BoxAnswer::No: return "no";
  }
  // Reached only by a value outside the four enumerators, which affirmative() would count as a
  // refusal.
  return "ok";
}

std::string answer_note(const char* dialog, BoxAnswer answer, const char* outcome) {
  return std::string("kobu: the ") + dialog + " was answered by the --answer preset (" + answer_name(answer) +
         "): " + outcome + "\n";
}

}  // namespace

LauncherResult preset_launcher_result(const LauncherModel& model, BoxAnswer answer) {
  LauncherResult result;
  result.button = affirmative(answer) ? model.start_button.id : model.end_button.id;
  // The first checked button wins; with none checked, checked_radio stays 0.
  for (const DialogControl& radio : model.radios) {
    if (radio.checked) {
      result.checked_radio = radio.id;
      break;
    }
  }
  result.checks = model.hidden_checks;
  return result;
}

FontDialogResult preset_font_result(const FontDialogModel& model, BoxAnswer answer) {
  FontDialogResult result;
  result.button = affirmative(answer) ? model.ok_button.id : model.cancel_button.id;
  // Copied even on a refusal, so readers must test the button before they take the face.
  result.selected = model.selected;
  return result;
}

std::string launcher_transcript(const LauncherModel& model, const LauncherResult& result) {
  // Any id other than the start button's is told as the end button.
  const DialogControl& button = result.button == model.start_button.id ? model.start_button : model.end_button;
  std::string line = "[" + cp932_to_utf8(model.caption) + "] " + cp932_to_utf8(button.text);
  for (const DialogControl& radio : model.radios) {
    if (radio.id == result.checked_radio && result.button == model.start_button.id)
      line += ": " + cp932_to_utf8(radio.text);
  }
  return line + "\n";
}

std::string font_dialog_transcript(const FontDialogModel& model, const FontDialogResult& result) {
  const bool ok = result.button == model.ok_button.id;
  std::string line =
      "[" + cp932_to_utf8(model.caption) + "] " + cp932_to_utf8(ok ? model.ok_button.text : model.cancel_button.text);
  // The index may be -1 or stale: with three faces, 0 to 2 add a name, while -1 and 3 leave the
  // line without one.
  if (ok && result.selected >= 0 && result.selected < static_cast<int>(model.faces.size()))
    line += ": " + cp932_to_utf8(model.faces[static_cast<std::size_t>(result.selected)]);
  return line + "\n";
}

std::string launcher_answer_note(BoxAnswer answer, const LauncherModel& model, const LauncherResult& result) {
  return answer_note("launcher", answer,
                     result.button == model.start_button.id ? "the game starts" : "the program ends");
}

std::string font_dialog_answer_note(BoxAnswer answer, const FontDialogModel& model, const FontDialogResult& result) {
  // The same test as in font_dialog_transcript, so the note says a face was taken exactly when the
  // transcript names one.
  const bool took = result.button == model.ok_button.id && result.selected >= 0 &&
                    result.selected < static_cast<int>(model.faces.size());
  return answer_note("font selection", answer,
                     took ? "the highlighted face is taken" : "the face stays as it was");
}

}  // namespace kobu::platform

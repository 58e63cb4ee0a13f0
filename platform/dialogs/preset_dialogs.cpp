#include "platform/dialogs/preset_dialogs.h"

#include "platform/text/text_encoding.h"

namespace kobu::platform {
namespace {

bool affirmative(BoxAnswer answer) { return answer == BoxAnswer::Ok || answer == BoxAnswer::Yes; }

}  // namespace

LauncherResult preset_launcher_result(const LauncherModel& model, BoxAnswer answer) {
  LauncherResult result;
  result.button = affirmative(answer) ? model.start_button.id : model.end_button.id;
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
  result.selected = model.selected;
  return result;
}

std::string launcher_transcript(const LauncherModel& model, const LauncherResult& result) {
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
  if (ok && result.selected >= 0 && result.selected < static_cast<int>(model.faces.size()))
    line += ": " + cp932_to_utf8(model.faces[static_cast<std::size_t>(result.selected)]);
  return line + "\n";
}

}  // namespace kobu::platform

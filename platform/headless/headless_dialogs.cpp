/*
 * Answers message boxes, the launcher and the font selection at once from one preset answer,
 * without waiting for anyone. A call works out its result, writes a transcript and stores a
 * record, and runs a test's callback on the way if one is set. A message box settles its button
 * before the callback, while the two dialogs read the preset after it, so an answer changed inside
 * the callback counts for the dialog being shown but not for the box.
 */
#include "platform/headless/headless_dialogs.h"

#include <algorithm>

#include "platform/dialogs/preset_dialogs.h"
#include "platform/text/text_encoding.h"

namespace kobu::platform {

int preset_button(BoxAnswer answer, std::uint32_t type) {
  const bool affirmative = answer == BoxAnswer::Ok || answer == BoxAnswer::Yes;
  // The mask drops the icon and default-button flags, so they do not affect which case is taken.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return affirmative ? IDOK : IDCANCEL;
    case MB_YESNO: return affirmative ? IDYES : IDNO;
    case MB_YESNOCANCEL:
      if (affirmative) return IDYES;
      return answer == BoxAnswer::No ? IDNO : IDCANCEL;
    default: return IDOK;
  }
}

int HeadlessDialogs::message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                                 std::uint32_t type) {
  const int button = preset_button(answer_, type);
  write_transcript("[" + cp932_to_utf8(caption) + "] " + cp932_to_utf8(text) + "\n");
  Record record{owner, std::string(text), std::string(caption), type, button};
  if (on_open_) on_open_(record);
  // Stored after the callback, so a box opened from inside the callback comes earlier in the list.
  boxes_.push_back(std::move(record));
  return button;
}

void HeadlessDialogs::write_transcript(const std::string& line) {
  if (!transcript_) return;
  std::fwrite(line.data(), 1, line.size(), transcript_);
  // Flushed at once so that the text is out even if the program ends abruptly afterwards.
  std::fflush(transcript_);
}

LauncherResult HeadlessDialogs::run_launcher(const LauncherModel& model) {
  LauncherModel shown = model;
  const auto chosen = std::find_if(shown.radios.begin(), shown.radios.end(),
                                   [&](const DialogControl& r) { return r.id == chosen_radio_ && r.enabled; });
  // With no enabled radio of that id, the check marks stay as the model has them.
  if (chosen != shown.radios.end()) {
    for (DialogControl& radio : shown.radios) radio.checked = &radio == &*chosen;
  }
  if (on_dialog_open_) on_dialog_open_(model.caption);
  LauncherResult result = preset_launcher_result(shown, answer_);
  // The transcript and the record take the model as the program passed it; the test's choice shows
  // in the result alone.
  write_transcript(launcher_transcript(model, result) + launcher_answer_note(answer_, model, result));
  launchers_.push_back({model, result});
  return result;
}

FontDialogResult HeadlessDialogs::font_dialog(const FontDialogModel& model) {
  FontDialogModel shown = model;
  const auto chosen = std::find(shown.faces.begin(), shown.faces.end(), chosen_face_);
  if (!chosen_face_.empty() && chosen != shown.faces.end())
    shown.selected = static_cast<int>(chosen - shown.faces.begin());
  if (on_dialog_open_) on_dialog_open_(model.caption);
  FontDialogResult result = preset_font_result(shown, answer_);
  write_transcript(font_dialog_transcript(model, result) + font_dialog_answer_note(answer_, model, result));
  font_dialogs_.push_back({model, result});
  return result;
}

}  // namespace kobu::platform

#pragma once
// The launcher and the font selection where no one can answer them (headless runs, SDL
// without a desktop): answered from the preset, and told on a transcript line.
#include <string>

#include "platform/dialog_models.h"
#include "platform/platform_options.h"

namespace kobu::platform {

// "ok" and "yes" start the game with the controls as the model set them; "cancel" and
// "no" press the end button.
LauncherResult preset_launcher_result(const LauncherModel& model, BoxAnswer answer);
// "ok" and "yes" take the highlighted face; "cancel" and "no" press the cancel button.
FontDialogResult preset_font_result(const FontDialogModel& model, BoxAnswer answer);

// "[caption] button: checked radio button\n" (the radio button only when the start button
// was pressed with one checked), UTF-8.
std::string launcher_transcript(const LauncherModel& model, const LauncherResult& result);
// "[caption] button: face\n" (the face only when the OK button took one), UTF-8.
std::string font_dialog_transcript(const FontDialogModel& model, const FontDialogResult& result);

// The line in English after a transcript: that no one was asked, the preset answered, and
// what its answer did ("kobu: the launcher was answered by the --answer preset (ok): the
// game starts\n").
std::string launcher_answer_note(BoxAnswer answer, const LauncherModel& model, const LauncherResult& result);
std::string font_dialog_answer_note(BoxAnswer answer, const FontDialogModel& model, const FontDialogResult& result);

}  // namespace kobu::platform

#pragma once
#include <optional>

#include "platform/dialog_models.h"
#include "platform/fonts.h"
#include "platform/sdl/dialog_driver.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

// The launcher and the font selection drawn with Dear ImGui, each in a window and a
// software SDL renderer of its own (the game window may not exist yet, and its renderer
// is left alone). The text is drawn from a Japanese font atlas made from the face that
// stands in for "ＭＳ ゴシック"; the font selection's label is drawn in the highlighted face.
// The dialog runs its own event loop until a button is pressed or the window is closed;
// Enter presses the first button, Escape and closing the second. Events meant for other
// windows are kept and given back to the queue when the dialog ends, as is a quit request,
// which also closes the dialog. The system cursor shows over the dialog.
class ImguiDialogs {
 public:
  ImguiDialogs(SdlWindowSystem& windows, Fonts& fonts) : windows_(windows), fonts_(fonts) {}

  // std::nullopt when the dialog cannot be shown (no window, no renderer). `driver`, when
  // not null, stands in for the user.
  std::optional<LauncherResult> run_launcher(const LauncherModel& model, const DialogDriver* driver);
  std::optional<FontDialogResult> font_dialog(const FontDialogModel& model, const DialogDriver* driver);

 private:
  SdlWindowSystem& windows_;
  Fonts& fonts_;
};

}  // namespace kobu::platform::sdl

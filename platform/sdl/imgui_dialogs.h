#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dialog_models.h"
#include "platform/fonts.h"
#include "platform/sdl/dialog_driver.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

// The launcher, the font selection and the message boxes drawn with Dear ImGui, each in a
// window and a software SDL renderer of its own (the game window may not exist yet, and
// its renderer is left alone). The text is drawn from a Japanese font atlas made from the
// face that stands in for "ＭＳ ゴシック"; the font selection's label is drawn in the
// highlighted face. A dialog runs its own event loop until a button is pressed or the
// window is closed (imgui_dialog_session.h tells what becomes of other windows' events);
// in the launcher and the font selection Enter presses the first button, Escape and
// closing the second, and a quit request also closes them; the arrow keys move the
// launcher's check through its radio buttons and the font selection's highlight. The system cursor shows over
// a dialog.
class ImguiDialogs {
 public:
  ImguiDialogs(SdlWindowSystem& windows, Fonts& fonts) : windows_(windows), fonts_(fonts) {}

  // std::nullopt when the dialog cannot be shown (no window, no renderer). `driver`, when
  // not null, stands in for the user.
  std::optional<LauncherResult> run_launcher(const LauncherModel& model, const DialogDriver* driver);
  std::optional<FontDialogResult> font_dialog(const FontDialogModel& model, const DialogDriver* driver);
  // A message box (CP932 texts) over `owner`, answered as a Windows box is
  // (imgui_message_box.cpp); the button chosen.
  std::optional<int> message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                                 std::uint32_t type, const DialogDriver* driver);

 private:
  SdlWindowSystem& windows_;
  Fonts& fonts_;
};

}  // namespace kobu::platform::sdl

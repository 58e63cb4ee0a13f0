#pragma once
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/platform_options.h"
#include "platform/sdl/dialog_driver.h"
#include "platform/sdl/imgui_dialogs.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

// Message boxes, the launcher and the font selection through ImGui (imgui_dialogs.h). Where
// SDL has no desktop to show them on (the dummy and offscreen drivers), a box is written to
// stderr as "[caption] text" and answered from the preset as unattended_button() says, so
// an unattended run never waits for a click and never says yes unasked; the launcher and
// the font selection are then answered from the preset as on the headless platform (and
// written to stderr the same way). Under the offscreen driver with a driver installed the
// real dialogs are worked. A box that cannot be drawn is shown by SDL itself; when that
// fails too, the reason and the box go to stderr and the box's cancelling button answers.
class SdlDialogs final : public Dialogs {
 public:
  SdlDialogs(SdlWindowSystem& windows, Fonts& fonts, BoxAnswer answer)
      : windows_(windows), imgui_(windows, fonts), answer_(answer) {}
  int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                  std::uint32_t type) override;
  LauncherResult run_launcher(const LauncherModel& model) override;
  FontDialogResult font_dialog(const FontDialogModel& model) override;

  // Works the dialogs and boxes in place of a user; an empty driver gives them back to the
  // user.
  void set_driver(DialogDriver driver) { driver_ = std::move(driver); }

 private:
  // Whether the ImGui dialogs are shown: on a desktop, or offscreen under a driver.
  bool shows_dialogs() const;

  SdlWindowSystem& windows_;
  ImguiDialogs imgui_;
  BoxAnswer answer_;
  DialogDriver driver_;
};

}  // namespace kobu::platform::sdl

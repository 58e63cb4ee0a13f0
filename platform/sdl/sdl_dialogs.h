#pragma once
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/platform_options.h"
#include "platform/sdl/dialog_driver.h"
#include "platform/sdl/imgui_dialogs.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

// Message boxes through SDL, the launcher and the font selection through ImGui. Where SDL
// has no desktop to show one on (the dummy and offscreen drivers, or no display), a box
// is written to stderr as "[caption] text" and answered with its default button, so an
// unattended run never waits for a click; the launcher and the font selection are then
// answered from the preset as on the headless platform (and written to stderr the same
// way), except under the offscreen driver with a driver installed, which works the real
// dialog.
class SdlDialogs final : public Dialogs {
 public:
  SdlDialogs(SdlWindowSystem& windows, Fonts& fonts, BoxAnswer answer)
      : windows_(windows), imgui_(windows, fonts), answer_(answer) {}
  int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                  std::uint32_t type) override;
  LauncherResult run_launcher(const LauncherModel& model) override;
  FontDialogResult font_dialog(const FontDialogModel& model) override;

  // Works the launcher and the font selection in place of a user; an empty driver gives
  // them back to the user.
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

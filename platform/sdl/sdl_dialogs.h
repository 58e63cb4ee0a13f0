#pragma once
#include "platform/dialogs.h"
#include "platform/sdl/sdl_window_system.h"

namespace kobu::platform::sdl {

// Message boxes through SDL. Where SDL has no desktop to show one on (the dummy and
// offscreen drivers, or no display), the box is written to stderr as "[caption] text" and
// answered with its default button, so an unattended run never waits for a click.
class SdlDialogs final : public Dialogs {
 public:
  explicit SdlDialogs(SdlWindowSystem& windows) : windows_(windows) {}
  int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                  std::uint32_t type) override;

 private:
  SdlWindowSystem& windows_;
};

}  // namespace kobu::platform::sdl

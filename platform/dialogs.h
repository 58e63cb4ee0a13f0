#pragma once
#include <cstdint>
#include <string_view>

#include "platform/dialog_models.h"
#include "platform/window_system.h"

namespace kobu::platform {

// Message box types and results.
inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_OKCANCEL = 0x1;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr std::uint32_t MB_YESNO = 0x4;
inline constexpr std::uint32_t MB_TYPEMASK = 0xF;
inline constexpr std::uint32_t MB_ICONERROR = 0x10;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONWARNING = 0x30;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr std::uint32_t MB_ICONMASK = 0xF0;
inline constexpr std::uint32_t MB_SETFOREGROUND = 0x10000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal message box; text and caption are CP932. Returns the button chosen.
  virtual int message_box(WindowHandle owner, std::string_view text, std::string_view caption,
                          std::uint32_t type) = 0;
  // The modal settings dialog shown before the game window exists.
  virtual LauncherResult run_launcher(const LauncherModel& model) = 0;
  // The modal font selection.
  virtual FontDialogResult font_dialog(const FontDialogModel& model) = 0;
};

}  // namespace kobu::platform

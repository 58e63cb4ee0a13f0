#pragma once
// The text font's face (`font_face`): chosen by name at start-up and by scripts, or by the
// user in the font selection. Only the platform's usable faces are offered (fixed-pitch
// Japanese outline faces, platform/fonts.h).
#include <string_view>

#include "base/diagnostics.h"
#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::screen {

// The font selection's template and the numbers of its controls.
inline constexpr int kFontDialog = 111;
inline constexpr int kFontList = 1009;
inline constexpr int kFontLabel = 1011;
inline constexpr int kFontOkButton = 1;
inline constexpr int kFontCancelButton = 2;

// The first usable face whose name contains `text` (CP932, matched on character
// boundaries) becomes `font_face`; false, and no change, when there is none.
bool font_auto_select(base::Settings& settings, platform::Platform& platform, std::string_view text);

// The font selection, owned by `owner` (the main window), with the current `font_face`
// highlighted and shown as the diagnostics show their boxes (cursor showing, dialog_shown
// set over a full-screen Direct3D display). "これで決定" makes the highlighted face
// `font_face` and gives true; "元に戻そう" or closing leaves it and gives false.
bool font_dialog(base::Settings& settings, platform::Platform& platform, base::Diagnostics& diagnostics,
                 platform::WindowHandle owner);

}  // namespace kobu::screen

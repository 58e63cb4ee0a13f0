#pragma once
// The settings dialog shown at every start, before the game window opens: which display
// back end to use, with the installed DirectX deciding which choices are open.
#include "base/settings.h"
#include "platform/platform.h"

namespace kobu::host {

// The launcher's template and the numbers of its controls.
inline constexpr int kLauncherDialog = 106;
inline constexpr int kLauncherPicture = 135;  // bitmap resource
inline constexpr int kNoDirectXRadio = 1003;
inline constexpr int kDirectDrawRadio = 1004;
inline constexpr int kDirect3DRadio = 1005;
inline constexpr int kDesktopSizeText = 1009;
inline constexpr int kColourDepthText = 1010;
inline constexpr int kDirectXVersionText = 1016;
inline constexpr int kMmxCheck = 1014;
inline constexpr int kDirectSoundCheck = 1002;
inline constexpr int kStaticControl = -1;  // texts and group boxes nobody addresses
inline constexpr int kStartButton = 1;
inline constexpr int kEndButton = 2;

// Shows the launcher. On opening, an installed DirectX older than 7 makes `use_directx` −1
// (all three display choices disabled); one older than 9.0c (and any unknown version)
// clears `use_direct3d` and disables the Direct3D choice. "ゲーム開始" sets `use_directx`,
// `use_direct3d` and `use_mmx` from the controls and gives kStartButton (1); "終了する" or
// closing leaves them and gives kEndButton (2), after which the program ends.
int run_launcher(base::Settings& settings, platform::Platform& platform);

}  // namespace kobu::host

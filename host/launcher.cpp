/*
 * Builds the launcher's model from the settings, runs the dialog and writes the player's choice
 * back into the same settings. The DirectX version is judged first and may itself change
 * use_directx and use_direct3d, so the checked radio button is worked out afterwards from the
 * changed values. Those changes stay even when the player ends the program there, while the
 * controls are read only after the start button.
 */
#include "host/launcher.h"

#include <cstdio>
#include <string>

#include "host/launcher_picture.h"
#include "host/program_icons.h"
#include "platform/text/text_encoding.h"

namespace kobu::host {
namespace {

using platform::DialogControl;
using platform::sjis;

constexpr std::uint32_t kDirectX7 = 0x40007;
constexpr std::uint32_t kDirectX9 = 0x40009;
constexpr std::uint32_t kDirectX9cRevision = 903;

// printf into a string; the formats are CP932 texts whose bytes never contain '%' but
// where the conversions are.
template <typename... Args>
std::string printf_text(const std::string& format_cp932, Args... args) {
  // Room for 127 bytes of text and the terminating zero; snprintf cuts what is longer.
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format_cp932.c_str(), args...);
  return buffer;
}

}  // namespace

int run_launcher(base::Settings& settings, platform::Platform& platform) {
  platform::LauncherModel model;
  model.dialog = kLauncherDialog;
  model.caption = sjis("ゲーム設定");
  model.icon = program_icon(kWindowIcon);
  model.picture = launcher_picture();
  model.display_group = sjis("表示設定");
  model.start_button = {kStartButton, sjis("ゲーム開始")};
  model.end_button = {kEndButton, sjis("終了する")};

  const platform::Size desktop = platform.desktop_size();
  const std::uint32_t version = settings.directx_version;
  model.hidden_texts = {
      {kDesktopSizeText, printf_text(sjis("%dx%dドット"), desktop.width, desktop.height)},
      {kColourDepthText, printf_text(sjis("%dビットカラー"), static_cast<int>(settings.desktop_bits))},
      {kDirectXVersionText,
       printf_text(sjis("%d(%8x:%8x)"), static_cast<int>(version & 0xFFFF), version, settings.directx_revision)},
      {kStaticControl, sjis("ムービーがうまく再生されないときは、表示設定を変えてお試しください")},
      {kStaticControl, sjis("動作環境")},
      {kStaticControl, sjis("その他の設定")},
  };

  bool direct3d_usable = true;
  // Version 0 skips this test and falls to the next one, which turns off Direct3D alone. 0x40008
  // ends there too, while 0x40009 with revision 903 passes both tests and leaves the settings as
  // they were.
  if (version != 0 && version < kDirectX7) {
    settings.use_directx = -1;
  } else if (version < kDirectX9 || (version == kDirectX9 && settings.directx_revision < kDirectX9cRevision)) {
    settings.use_direct3d = 0;
    direct3d_usable = false;
  }
  // Read from the setting rather than from the version, so a −1 already there on entry disables
  // the choices as well.
  const bool directx_usable = settings.use_directx != -1;
  int checked = 0;  // none while every choice is disabled
  if (directx_usable) {
    // A Direct3D choice cleared above lands on DirectDraw here: use_directx 1 with use_direct3d 0
    // checks kDirectDrawRadio.
    checked = settings.use_directx == 0    ? kNoDirectXRadio
              : settings.use_direct3d == 1 ? kDirect3DRadio
                                           : kDirectDrawRadio;
  }
  model.radios = {
      {kNoDirectXRadio, sjis("DirectXを使用しない"), directx_usable, checked == kNoDirectXRadio},
      {kDirectDrawRadio, sjis("DirectDrawを使用する"), directx_usable, checked == kDirectDrawRadio},
      {kDirect3DRadio, sjis("Direct3Dを使用する(推奨)"), directx_usable && direct3d_usable, checked == kDirect3DRadio},
  };
  model.hidden_checks = {
      {kMmxCheck, sjis("MMXを使用する"), true, settings.use_mmx != 0},
      {kDirectSoundCheck, sjis("DirectSoundを使用する"), true, false},
  };

  // The pointer over the dialog always shows the cursor: the display count is raised
  // until it does, as moving over the dialog would.
  while (platform.input().show_cursor(true) < 0) {
  }
  const platform::LauncherResult result = platform.dialogs().run_launcher(model);
  // Any result but the start button counts as ending, and the controls are then not read.
  if (result.button != kStartButton) return kEndButton;
  settings.use_directx = result.checked_radio != kNoDirectXRadio ? 1 : 0;
  settings.use_direct3d = result.checked_radio == kDirect3DRadio ? 1 : 0;
  settings.use_mmx = result.checked(kMmxCheck) ? 1 : 0;
  return kStartButton;
}

}  // namespace kobu::host

/*
 * Runs the launcher against a headless platform whose dialogs answer from a preset and record what
 * they were shown. A test fills in the settings, may preset a radio button, calls run(), and then
 * reads the returned button, the recorded model and the settings. The opening rules can already
 * change the settings before any answer; the start button then writes the checked choice over
 * them, while the end button leaves them as opened. Everything a test presets therefore has to be
 * in place before run(), and the model can be read only after it.
 */
#include "host/launcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/text/text_encoding.h"

namespace kobu::host {
namespace {

using platform::sjis;

// A headless platform (desktop 1920 x 1080) and settings as start-up leaves them with
// DirectX 9.0c installed.
struct Fixture {
  platform::HeadlessPlatform platform;
  base::Settings settings;

  // The answer is a construction option of the platform, so a lambda builds the options inside the
  // initialiser. Ok and Yes press the start button, Cancel and No the end button.
  explicit Fixture(platform::BoxAnswer answer = platform::BoxAnswer::Ok)
      : platform([&] {
          platform::PlatformOptions o;
          o.answer = answer;
          return o;
        }()) {
    platform.dialogs().set_transcript(nullptr);
    // use_directx and use_direct3d keep their defaults, with which the launcher opens on Direct3D;
    // the start and end tests below rely on that.
    settings.directx_version = 0x40009;
    settings.directx_revision = 903;
    settings.use_mmx = 1;
  }

  int run() { return run_launcher(settings, platform); }
  // Reads the first launcher recorded, so a second run() on the same fixture would not show here.
  const platform::LauncherModel& shown() { return platform.dialogs().launchers().at(0).model; }
};

// Each radio button as enabled ('e'), disabled ('d'), checked ('*' after it).
std::string radio_states(const platform::LauncherModel& model) {
  // Each entry ends in a space, the last one too, so expected strings need it: an enabled, checked
  // 1005 gives "1005e* ".
  std::string out;
  for (const platform::DialogControl& radio : model.radios)
    out += std::to_string(radio.id) + (radio.enabled ? "e" : "d") + (radio.checked ? "* " : " ");
  return out;
}

TEST(RunLauncher, OpeningRulesFromTheInstalledDirectX) {
  struct Case {
    const char* what;
    std::int32_t use_directx, use_direct3d;
    std::uint32_t version, revision;
    const char* radios;
    std::int32_t opened_directx, opened_direct3d;
  };
  // Direct3D needs version 0x40009 with revision 903 or a newer version. The revision counts only
  // within version 9: "8" has revision 1000 and still loses Direct3D. Where Direct3D is disabled
  // but DirectDraw is not, use_direct3d drops to 0 and use_directx stays. Below 7 all three
  // buttons are disabled and use_directx becomes -1, but use_direct3d keeps its value.
  const Case kCases[] = {
      {"9.0c, Direct3D configured", 1, 1, 0x40009, 903, "1003e 1004e 1005e* ", 1, 1},
      {"9.0c, DirectDraw configured", 1, 0, 0x40009, 903, "1003e 1004e* 1005e ", 1, 0},
      {"9.0c, no DirectX configured", 0, 1, 0x40009, 903, "1003e* 1004e 1005e ", 0, 1},
      {"newer than 9", 1, 1, 0x4000A, 0, "1003e 1004e 1005e* ", 1, 1},
      {"9.0b", 1, 1, 0x40009, 902, "1003e 1004e* 1005d ", 1, 0},
      {"8", 1, 1, 0x40008, 1000, "1003e 1004e* 1005d ", 1, 0},
      {"7", 0, 1, 0x40007, 0, "1003e* 1004e 1005d ", 0, 0},
      {"unknown version", 1, 1, 0, 0, "1003e 1004e* 1005d ", 1, 0},
      {"older than 7", 1, 1, 0x40006, 0, "1003d 1004d 1005d ", -1, 1},
      {"DirectX found unusable at start-up", -1, 1, 0, 0, "1003d 1004d 1005d ", -1, 0},
  };
  for (const Case& c : kCases) {
    Fixture f(platform::BoxAnswer::Cancel);  // "終了する": only the opening rules act
    f.settings.use_directx = c.use_directx;
    f.settings.use_direct3d = c.use_direct3d;
    f.settings.directx_version = c.version;
    f.settings.directx_revision = c.revision;
    EXPECT_EQ(f.run(), kEndButton) << c.what;
    EXPECT_EQ(radio_states(f.shown()), c.radios) << c.what;
    EXPECT_EQ(f.settings.use_directx, c.opened_directx) << c.what;
    EXPECT_EQ(f.settings.use_direct3d, c.opened_direct3d) << c.what;
  }
}

TEST(RunLauncher, ShowsTheCaptionPictureGroupAndButtons) {
  Fixture f;
  f.run();
  const platform::LauncherModel& m = f.shown();
  EXPECT_EQ(m.dialog, 106);
  EXPECT_EQ(m.caption, sjis("ゲーム設定"));
  EXPECT_EQ(m.display_group, sjis("表示設定"));
  // An ASSERT, because the lines below index all three buttons.
  ASSERT_EQ(m.radios.size(), 3u);
  EXPECT_EQ(m.radios[0].text, sjis("DirectXを使用しない"));
  EXPECT_EQ(m.radios[1].text, sjis("DirectDrawを使用する"));
  EXPECT_EQ(m.radios[2].text, sjis("Direct3Dを使用する(推奨)"));
  EXPECT_EQ(m.start_button.id, 1);
  EXPECT_EQ(m.start_button.text, sjis("ゲーム開始"));
  EXPECT_EQ(m.end_button.id, 2);
  EXPECT_EQ(m.end_button.text, sjis("終了する"));
  EXPECT_EQ(m.picture.resource, 135);
  EXPECT_EQ(m.picture.width, 320);
  EXPECT_EQ(m.picture.height, 96);
  ASSERT_EQ(m.picture.pixels.size(), 320u * 96u);
  // Red curtain at the left edge, a dark sky between the spotlights, wood on the floor.
  const auto at = [&](int x, int y) { return m.picture.pixels[static_cast<std::size_t>(y) * 320 + x]; };
  // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The checks compare
  // brightness rather than exact colours, so small changes to the drawing still pass.
  EXPECT_GT((at(2, 40) >> 16) & 0xFF, 2 * ((at(2, 40) >> 8) & 0xFF));
  EXPECT_LT(at(120, 20) & 0xFF, 0x80u);
  EXPECT_NE(at(120, 20), at(160, 20));  // the middle spotlight is brighter
}

TEST(RunLauncher, HiddenControlsCarryTheDesktopAndDirectXFigures) {
  Fixture f;
  // The colour depth shown comes from the settings, whereas the desktop size comes from the
  // platform.
  f.settings.desktop_bits = 16;
  f.settings.directx_version = 0x40009;
  f.settings.directx_revision = 902;
  f.settings.use_mmx = 0;
  f.run();
  const platform::LauncherModel& m = f.shown();
  // At least three: further hidden texts may follow the ones checked here.
  ASSERT_GE(m.hidden_texts.size(), 3u);
  EXPECT_EQ(m.hidden_texts[0].id, 1009);
  EXPECT_EQ(m.hidden_texts[0].text, sjis("1920x1080ドット"));
  EXPECT_EQ(m.hidden_texts[1].id, 1010);
  EXPECT_EQ(m.hidden_texts[1].text, sjis("16ビットカラー"));
  EXPECT_EQ(m.hidden_texts[2].id, 1016);
  EXPECT_EQ(m.hidden_texts[2].text, "9(   40009:     386)");
  // Version and revision are in hexadecimal, padded to eight columns: 902 is 0x386, so five spaces
  // come before it.
  ASSERT_EQ(m.hidden_checks.size(), 2u);
  EXPECT_EQ(m.hidden_checks[0].id, 1014);
  EXPECT_EQ(m.hidden_checks[0].text, sjis("MMXを使用する"));
  EXPECT_FALSE(m.hidden_checks[0].checked);
  EXPECT_EQ(m.hidden_checks[1].id, 1002);
  EXPECT_EQ(m.hidden_checks[1].text, sjis("DirectSoundを使用する"));
}

TEST(RunLauncher, DirectXVersionTextForAnUnknownVersion) {
  Fixture f;
  f.settings.directx_version = 0;
  f.settings.directx_revision = 0;
  f.run();
  EXPECT_EQ(f.shown().hidden_texts.at(2).text, "0(       0:       0)");
}

TEST(RunLauncher, MmxCheckBoxShowsTheSetting) {
  for (const std::int32_t mmx : {0, 1}) {
    Fixture f;
    f.settings.use_mmx = mmx;
    EXPECT_EQ(f.run(), kStartButton);
    EXPECT_EQ(f.shown().hidden_checks.at(0).checked, mmx == 1);
    // Start was pressed, so this also guards against the box being written back wrongly.
    EXPECT_EQ(f.settings.use_mmx, mmx);  // started with the box as it was shown
  }
}

TEST(RunLauncher, StartSetsTheDisplayChoiceFromTheCheckedRadioButton) {
  struct Case {
    int chosen;
    std::uint32_t revision;
    std::int32_t use_directx, use_direct3d;
  };
  // The last row presets a disabled button, which does not take: revision 902 opens on DirectDraw,
  // and that is what start reads. Choosing no DirectX also clears use_direct3d.
  const Case kCases[] = {
      {kNoDirectXRadio, 903, 0, 0},
      {kDirectDrawRadio, 903, 1, 0},
      {kDirect3DRadio, 903, 1, 1},
      {0, 903, 1, 1},               // left as it opened: Direct3D
      {kDirect3DRadio, 902, 1, 0},  // disabled under 9.0b: DirectDraw stays checked
  };
  for (const Case& c : kCases) {
    Fixture f;
    f.settings.directx_revision = c.revision;
    f.platform.dialogs().choose_radio(c.chosen);
    EXPECT_EQ(f.run(), kStartButton) << c.chosen;
    EXPECT_EQ(f.settings.use_directx, c.use_directx) << c.chosen;
    EXPECT_EQ(f.settings.use_direct3d, c.use_direct3d) << c.chosen;
  }
}

TEST(RunLauncher, StartWithEveryChoiceDisabledReadsTheUncheckedButtons) {
  // Nothing is checked, so "DirectXを使用しない" is not either: DirectX is on, without
  // Direct3D.
  Fixture f;
  // With this version the opening rules set use_directx to -1; start then replaces it with 1.
  f.settings.directx_version = 0x40006;
  EXPECT_EQ(f.run(), kStartButton);
  EXPECT_EQ(f.platform.dialogs().launchers().at(0).result.checked_radio, 0);
  EXPECT_EQ(f.settings.use_directx, 1);
  EXPECT_EQ(f.settings.use_direct3d, 0);
}

TEST(RunLauncher, EndLeavesTheSettings) {
  for (const platform::BoxAnswer answer : {platform::BoxAnswer::Cancel, platform::BoxAnswer::No}) {
    Fixture f(answer);
    f.settings.use_mmx = 1;
    // The preset differs from the opening choice on purpose. If end stored the checked button,
    // use_directx would become 0; without the preset, such a write would go unnoticed.
    f.platform.dialogs().choose_radio(kNoDirectXRadio);
    EXPECT_EQ(f.run(), kEndButton);
    EXPECT_EQ(f.settings.use_directx, 1);
    EXPECT_EQ(f.settings.use_direct3d, 1);
    EXPECT_EQ(f.settings.use_mmx, 1);
  }
}

TEST(RunLauncher, TranscriptTellsTheButtonAndTheChoice) {
  // The expected lines are plain literals, not passed through sjis() as the model's texts are.
  // Ending names no radio button, since no choice is taken.
  for (const auto& [answer, line] :
       {std::pair{platform::BoxAnswer::Yes,
                  "[ゲーム設定] ゲーム開始: Direct3Dを使用する(推奨)\n"
                  "kobu: the launcher was answered by the --answer preset (yes): the game starts\n"},
        std::pair{platform::BoxAnswer::Cancel,
                  "[ゲーム設定] 終了する\n"
                  "kobu: the launcher was answered by the --answer preset (cancel): the program ends\n"}}) {
    Fixture f(answer);
    std::FILE* transcript = std::tmpfile();
    ASSERT_NE(transcript, nullptr);
    f.platform.dialogs().set_transcript(transcript);
    f.run();
    // The stream was just written to, and C requires a repositioning call before reading from it.
    std::rewind(transcript);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, transcript);
    std::fclose(transcript);
    EXPECT_EQ(std::string(buffer, n), line);
  }
}

TEST(RunLauncher, CursorShowsWhileTheDialogIsOpen) {
  Fixture f;
  f.platform.input().show_cursor(false);
  f.platform.input().show_cursor(false);
  // A start value other than 0, so the test fails if the callback never runs.
  int during = -100;
  // The count is taken inside the callback because it has to be 0 while the dialog is open,
  // whatever it is after run() returns.
  f.platform.dialogs().set_on_dialog_open([&](const std::string&) { during = f.platform.input().cursor_count(); });
  f.run();
  EXPECT_EQ(during, 0);
}

}  // namespace
}  // namespace kobu::host

// The kobu program on a desktop: the SDL platform on an X server (Xvfb), played with real X
// input from xdotool, which reaches the game the way a player's keyboard and mouse do.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "host/program_icons.h"
#include "platform/window/png_writer.h"
#include "platform/sdl/message_box_layout.h"
#include "platform/text/text_encoding.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/e2e/sdl/kobu_x11_fixture.h"
#include "tests/support/temp_dir.h"

namespace kobu::testing {
namespace {

using namespace std::chrono_literals;
using platform::sjis;

TEST_F(KobuOnX11, KeysAndClicksReachTheScriptAndClosingAsksFirst) {
  const XWindow window = start_echo_game();
  ASSERT_NE(window, 0u);
  const std::string id = std::to_string(window);

  // The window carries the program's icon.
  const WindowIcon icon = x_.icon(window);
  const platform::ProgramPicture expected = host::program_icon(host::kWindowIcon);
  EXPECT_EQ(icon.width, expected.width);
  EXPECT_EQ(icon.height, expected.height);
  EXPECT_EQ(icon.pixels, expected.pixels);

  // A key held down, seen both as the key's state and as the character it typed.
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + id + " keydown a"));
  const bool key_seen = wait_for_title(window, "echo key A char 97");
  shell("timeout 10 xdotool keyup a");
  ASSERT_TRUE(key_seen) << x_.title(window) << "\n" << output();

  // Clicks at two points of the window, which the script sees in client coordinates (the
  // window's size is the display's business, so the points are taken inside whatever it is).
  const auto [width, height] = x_.size(window);
  ASSERT_GE(width, 8);
  ASSERT_GE(height, 8);
  const std::string left = std::to_string(width / 2) + " " + std::to_string(height / 2);
  const std::string right = std::to_string(width / 4) + " " + std::to_string(height * 3 / 4);
  ASSERT_TRUE(shell("timeout 10 xdotool mousemove --window " + id + " " + left + " click 1"));
  ASSERT_TRUE(wait_for_title(window, "echo left " + left)) << x_.title(window);
  ASSERT_TRUE(shell("timeout 10 xdotool mousemove --window " + id + " " + right + " click 3"));
  ASSERT_TRUE(wait_for_title(window, "echo right " + right)) << x_.title(window);

  // The close button asks first (the box's caption is the game's name); Escape cancels,
  // and the game goes on.
  x_.request_close(window);
  std::optional<XWindow> box = wait_for_window("tarnwick");
  ASSERT_TRUE(box) << "no quit question\n" << output();
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + std::to_string(*box) + " key Escape"));
  ASSERT_TRUE(wait_until([&] { return !x_.find_window("tarnwick"); })) << "the question stayed";
  EXPECT_EQ(waitpid(kobu_, nullptr, WNOHANG), 0);  // still running
  EXPECT_TRUE(x_.exists(window));
  EXPECT_EQ(x_.title(window), "echo right " + right);

  // Asked again and answered with Enter (OK), the program ends normally.
  x_.request_close(window);
  box = wait_for_window("tarnwick");
  ASSERT_TRUE(box) << "no quit question the second time\n" << output();
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + std::to_string(*box) + " key Return"));
  const std::optional<int> exit_code = wait_for_exit();
  ASSERT_TRUE(exit_code) << "kobu did not end after OK";
  EXPECT_EQ(*exit_code, 0) << output();
  // The boxes were shown on the desktop, not written out.
  EXPECT_EQ(output().find("[tarnwick]"), std::string::npos) << output();
  EXPECT_NE(read_file(dir_ / "Game/save/kobu_error.log").find(sjis("ゲームを終了しました")), std::string::npos);
}

// The launcher, shown when no --backend chooses the display, carries the program's icon as
// the game window does; Escape ends the program there.
TEST_F(KobuOnX11, TheLauncherCarriesTheProgramsIcon) {
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/echo_input.o"));
  start_kobu(dir_ / "Game", "-w");
  const std::optional<XWindow> launcher = wait_for_window("ゲーム設定");
  ASSERT_TRUE(launcher) << "no launcher\n" << output();
  const WindowIcon icon = x_.icon(*launcher);
  const platform::ProgramPicture expected = host::program_icon(host::kWindowIcon);
  EXPECT_EQ(icon.width, expected.width);
  EXPECT_EQ(icon.height, expected.height);
  EXPECT_EQ(icon.pixels, expected.pixels);
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + std::to_string(*launcher) + " key Escape"));
  EXPECT_EQ(wait_for_exit(), (std::optional<int>{0})) << output();
}

// A player's run recorded with --record replays headless to the same picture: what the
// game got (clicks at their points, typed characters, the close button) is in the record.
TEST_F(KobuOnX11, ARecordedRunReplaysHeadlessToTheSamePicture) {
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/paint_input.o"));
  start_kobu(dir_ / "Game", "--backend gdi --scale 1 --record " + dir_ / "record.txt" + " --screenshot " + dir_ / "desktop.png");
  const std::optional<XWindow> found = wait_for_window("paint 0");
  ASSERT_TRUE(found) << "the game window did not appear\n" << output();
  const std::string id = std::to_string(*found);
  ASSERT_TRUE(shell("timeout 10 xdotool mousemove --window " + id + " 20 30 click 1"));
  ASSERT_TRUE(wait_for_title(*found, "paint 1")) << x_.title(*found);
  ASSERT_TRUE(shell("timeout 10 xdotool mousemove --window " + id + " 100 80 click 3"));
  ASSERT_TRUE(wait_for_title(*found, "paint 2")) << x_.title(*found);
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + id + " type ab"));
  ASSERT_TRUE(wait_for_title(*found, "paint 4")) << x_.title(*found);
  // The game takes one character a pass; the replay's passes fall at other moments than
  // the desktop's, and this leaves it several before the close, whatever their phase.
  std::this_thread::sleep_for(200ms);
  // The screenshot key, which the game does not get (nor the record).
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + id + " key F12"));
  ASSERT_TRUE(wait_until([&] { return x_.title(*found).find("paint 4 - スクリーンショットを保存しました: screenshots") == 0; }))
      << x_.title(*found);
  x_.request_close(*found);
  const std::optional<XWindow> box = wait_for_window("tarnwick");
  ASSERT_TRUE(box) << "no quit question\n" << output();
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + std::to_string(*box) + " key Return"));
  const std::optional<int> exit_code = wait_for_exit();
  ASSERT_TRUE(exit_code) << "kobu did not end after OK";
  ASSERT_EQ(*exit_code, 0) << output();

  const std::string record = read_file(dir_ / "record.txt");
  for (const char* event : {" move 20 30\n", " button left down\n", " move 100 80\n", " button right up\n",
                            " type \"a\"\n", " type \"b\"\n", " close\n"})
    EXPECT_NE(record.find(event), std::string::npos) << event << " is not in\n" << record;
  const KobuResult replay = run_kobu("--headless --backend gdi --run-for 60000 --answer ok --config-dir " +
                                     dir_ / "replay-config" + " --appdata " + dir_ / "replay-appdata" + " --input " +
                                     dir_ / "record.txt --screenshot " + dir_ / "headless.png " + dir_ / "Game");
  ASSERT_EQ(replay.exit_code, 0) << replay.output;
  const std::string desktop = read_file(dir_ / "desktop.png");
  ASSERT_FALSE(desktop.empty());
  EXPECT_TRUE(desktop == read_file(dir_ / "headless.png")) << "the replay's picture differs\n" << record;
  EXPECT_EQ(record.find("F12"), std::string::npos) << record;
  // The screenshot is the picture the window ended with: nothing was painted after it.
  int shots = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / "appdata")) {
    if (entry.path().parent_path().filename() != "screenshots") continue;
    ++shots;
    EXPECT_TRUE(read_file(entry.path().string()) == desktop) << entry.path();
  }
  EXPECT_EQ(shots, 1);
}

// The quit question is drawn by the program itself, in Japanese, centred on the game
// window and holding the keyboard; its buttons work with the mouse. With
// KOBU_UPDATE_GOLDEN=1 the test writes the picture of the box under tests/golden instead
// of comparing it (look at it before checking it in).
TEST_F(KobuOnX11, QuitQuestionIsAJapaneseBoxCentredOnTheGameAndAnsweredWithAClick) {
  const XWindow window = start_echo_game();
  ASSERT_NE(window, 0u);
  // The pointer stays off the box, so that no button shows it is under the pointer.
  ASSERT_TRUE(shell("timeout 10 xdotool mousemove 0 0"));

  x_.request_close(window);
  const std::optional<XWindow> box = wait_for_window("tarnwick");
  ASSERT_TRUE(box) << "no quit question\n" << output();
  const std::optional<std::pair<int, int>> game_at = x_.position(window), box_at = x_.position(*box);
  ASSERT_TRUE(game_at && box_at);
  const auto [game_width, game_height] = x_.size(window);
  const auto [box_width, box_height] = x_.size(*box);
  EXPECT_EQ(box_at->first, game_at->first + (game_width - box_width) / 2);
  EXPECT_EQ(box_at->second, game_at->second + (game_height - box_height) / 2);
  // The question brings itself to the front, keyboard and all.
  EXPECT_TRUE(wait_until([&] { return x_.input_focus() == *box; })) << x_.input_focus();

  // The picture, once the box has drawn it: the box draws the same picture every frame.
  const std::string golden_path = std::string(KOBU_GOLDEN_DIR) + "/message_box_quit.png";
  const std::string golden = read_file(golden_path);
  std::string shot;
  if (std::getenv("KOBU_UPDATE_GOLDEN") != nullptr) {
    std::string before;
    ASSERT_TRUE(wait_until([&] {
      before = std::exchange(shot, png_of(x_.grab(*box), dir_));
      std::this_thread::sleep_for(200ms);
      return !shot.empty() && shot == before;
    }));
    std::ofstream(golden_path, std::ios::binary) << shot;
  } else {
    ASSERT_FALSE(golden.empty()) << "no golden picture at " << golden_path;
    const bool same = wait_until([&] { return (shot = png_of(x_.grab(*box), dir_)) == golden; });
    if (!same) std::ofstream(std::string(std::getenv("KOBU_TEST_TMP")) + "/message_box_quit.png", std::ios::binary) << shot;
    EXPECT_TRUE(same) << "the box differs from " << golden_path << "; it was written to $KOBU_TEST_TMP";
  }

  // "キャンセル", the right one of the two buttons, clicked: the game goes on.
  const platform::PixelRect cancel = platform::sdl::message_box_button({box_width, box_height}, 2, 1);
  ASSERT_TRUE(shell("timeout 10 xdotool mousemove --window " + std::to_string(*box) + " " +
                    std::to_string(cancel.x + cancel.width / 2) + " " + std::to_string(cancel.y + cancel.height / 2) +
                    " click 1"));
  ASSERT_TRUE(wait_until([&] { return !x_.find_window("tarnwick"); })) << "the question stayed";
  EXPECT_EQ(waitpid(kobu_, nullptr, WNOHANG), 0);  // still running
  // The keyboard is the game's again.
  EXPECT_TRUE(wait_until([&] { return x_.input_focus() == window; })) << x_.input_focus();

  // Asked again and answered with Enter, the program ends.
  x_.request_close(window);
  ASSERT_TRUE(wait_for_window("tarnwick")) << "no quit question the second time\n" << output();
  ASSERT_TRUE(wait_until([&] { return x_.input_focus() == x_.find_window("tarnwick").value_or(0); }));
  ASSERT_TRUE(shell("timeout 10 xdotool key Return"));
  const std::optional<int> exit_code = wait_for_exit();
  ASSERT_TRUE(exit_code) << "kobu did not end after OK";
  EXPECT_EQ(*exit_code, 0) << output();
  // Both boxes were drawn by the program: nothing fell back to standard error.
  EXPECT_EQ(output(), "");
}

}  // namespace
}  // namespace kobu::testing

// --text-hook clipboard on a desktop: each finished line is on the X clipboard, where
// another program (xclip here) pastes it from while the game runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/sdl/kobu_x11_fixture.h"

namespace kobu::testing {
namespace {

// What xclip pastes from the clipboard; empty when it has nothing.
std::string pasted() {
  FILE* pipe = popen("timeout 5 xclip -o -selection clipboard 2>/dev/null", "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  pclose(pipe);
  return text;
}

TEST_F(KobuOnX11, TheClipboardHookPutsEachLineOnTheClipboard) {
  if (!shell("command -v xclip >/dev/null")) GTEST_SKIP() << "xclip is not installed";
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/text_scene.o"));
  // The run ends by itself once its time is over: the quit question is not this test's.
  start_kobu(dir_ / "Game",
             "--backend gdi --scale 1 -w --run-for 4000 --text-hook clipboard --text-log " + dir_ / "text.log");
  const std::optional<XWindow> window = wait_for_window("tarnwick");
  ASSERT_TRUE(window) << "the game window did not appear\n" << output();
  // The scene's last line, the one finished last, is what the clipboard holds.
  std::string text;
  EXPECT_TRUE(wait_until([&] { return (text = pasted()) == "星の丘へ"; })) << text << "\n" << output();
  // It was the last of the scene's lines (their times are the desktop's own, so only the
  // texts are compared).
  std::string texts;
  const std::string log = read_file(dir_ / "text.log");
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t tab = log.find('\t', at), end = log.find('\n', at);
    if (tab == std::string::npos || end == std::string::npos || tab > end) break;
    texts += log.substr(tab + 1, end - tab);
    at = end + 1;
  }
  EXPECT_EQ(texts, "横書きの文章 Text・１２\n一ビットの字 Bits\n縁取り Ab\n縦書き「ー」\n星の丘へ\n");
  const std::optional<int> exit_code = wait_for_exit();
  ASSERT_TRUE(exit_code) << "kobu did not end when its time was over";
  EXPECT_EQ(*exit_code, 0) << output();
}

}  // namespace
}  // namespace kobu::testing

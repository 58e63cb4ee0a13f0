// The backlog on a desktop: F11 over a scene of Japanese text shows the lines read in a
// panel over the game's picture, which stays as it was around it and comes back whole when
// Escape closes the panel. KOBU_UPDATE_GOLDEN=1 writes the open picture instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/sdl/backlog_panel.h"
#include "tests/e2e/sdl/kobu_x11_fixture.h"

namespace kobu::testing {
namespace {

int line_count(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST_F(KobuOnX11, TheBacklogShowsTheLinesReadOverTheStandingGame) {
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/text_scene.o"));
  start_kobu(dir_ / "Game", "--backend gdi --scale 1 -w --text-log " + dir_ / "text.log");
  const std::optional<XWindow> found = wait_for_window("tarnwick");
  ASSERT_TRUE(found) << "the game window did not appear\n" << output();
  const XWindow window = *found;
  const std::string id = std::to_string(window);
  // The scene's five texts are read; nothing in it moves afterwards.
  ASSERT_TRUE(wait_until([&] { return line_count(read_file(dir_ / "text.log")) == 5; })) << read_file(dir_ / "text.log");
  ScreenPicture before = x_.grab(window);
  ASSERT_TRUE(wait_until([&] {
    const ScreenPicture again = x_.grab(window);
    const bool same = again == before;
    before = again;
    return same && !before.pixels.empty();
  }));

  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + id + " key F11"));
  const int inset = platform::sdl::kBacklogInset;
  const auto at = [](const ScreenPicture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
  };
  constexpr std::uint32_t kPanel = platform::sdl::kBacklogPanelColour;
  ScreenPicture open;
  ASSERT_TRUE(wait_until([&] {
    open = x_.grab(window);
    return open.width == before.width && open.height == before.height && at(open, inset + 1, inset + 1) == kPanel;
  })) << output();
  // Around the panel the game's picture is as it was; inside, the panel's own, with text.
  int outside_changed = 0, panel_coloured = 0, text_pixels = 0, inside = 0;
  for (int y = 0; y < open.height; ++y) {
    for (int x = 0; x < open.width; ++x) {
      const bool in_panel = x >= inset && x < open.width - inset && y >= inset && y < open.height - inset;
      if (!in_panel) {
        outside_changed += at(open, x, y) != at(before, x, y);
        continue;
      }
      ++inside;
      if (at(open, x, y) == kPanel) ++panel_coloured;
      else ++text_pixels;
    }
  }
  EXPECT_EQ(outside_changed, 0);
  EXPECT_GT(text_pixels, 0);
  EXPECT_GT(panel_coloured, inside * 9 / 10);
  const std::string golden_path = std::string(KOBU_GOLDEN_DIR) + "/backlog_sdl.png";
  if (std::getenv("KOBU_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << png_of(open, dir_);
  } else {
    EXPECT_TRUE(png_of(open, dir_) == read_file(golden_path)) << "differs from " << golden_path;
  }
  // Keys typed while it is open are its own; Escape closes it and the game's picture is whole.
  ASSERT_TRUE(shell("timeout 10 xdotool windowfocus --sync " + id + " key a key Escape"));
  EXPECT_TRUE(wait_until([&] { return x_.grab(window) == before; })) << output();
  close_normally(window);
}

}  // namespace
}  // namespace kobu::testing

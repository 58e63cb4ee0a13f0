// Save states on a desktop: F5 keeps the picture and F9 brings it back after the game has
// painted over it; F7 shows the slots with each state's own picture, made smaller, in its
// place, and the mouse loads one from there. The menu's picture is kept at
// $KOBU_TEST_TMP/state_menu_x11.png for whoever wants to look at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/state_menu_layout.h"
#include "platform/window/png_reader.h"
#include "services/states/state_file.h"
#include "services/states/state_menu.h"
#include "services/states/state_slots.h"
#include "tests/e2e/sdl/kobu_x11_fixture.h"

namespace kobu::testing {
namespace {

using namespace platform::sdl;

class StatesOnX11 : public KobuOnX11 {
 protected:
  // The painting game enlarged four times: a 640 x 480 window.
  XWindow start_paint_game() {
    dir_.write("Game/save/.keep", "");
    dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/paint_input.o"));
    start_kobu(dir_ / "Game", "--backend gdi --scale 4");
    const std::optional<XWindow> window = wait_for_window("paint 0");
    EXPECT_TRUE(window) << "the game window did not appear\n" << output();
    if (!window) return 0;
    EXPECT_TRUE(wait_until([&] { return x_.size(*window) == std::pair{640, 480}; }));
    return *window;
  }
  bool title_starts(XWindow window, const std::string& start) {
    return wait_until([&] { return x_.title(window).rfind(start, 0) == 0; });
  }
  // The picture once it has stood still for a moment.
  ScreenPicture settled(XWindow window) {
    ScreenPicture before = x_.grab(window);
    wait_until([&] {
      const ScreenPicture again = x_.grab(window);
      const bool same = again == before && !again.pixels.empty();
      before = again;
      return same;
    });
    return before;
  }
  bool key(XWindow window, const std::string& keys) {
    return shell("timeout 10 xdotool windowfocus --sync " + std::to_string(window) + " key " + keys);
  }
  bool click(XWindow window, int x, int y) {
    return shell("timeout 10 xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                 std::to_string(y) + " click 1");
  }
  // The states folder of the game's save folder (named by the program when the game has no
  // gamestr.txt).
  std::string states_folder() {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / "appdata"))
      if (entry.is_directory() && entry.path().filename() == "states") return entry.path().string() + "/";
    return dir_ / "appdata/no-states/";
  }
  // The thumbnail of the state in that file.
  std::optional<platform::PngPicture> thumbnail(const std::string& file) {
    const std::string bytes = read_file(states_folder() + file);
    services::states::StateFile header;
    if (!services::states::decode_state_header({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                               header)
             .empty())
      return std::nullopt;
    return platform::decode_png_rgb(header.thumbnail_png, 1 << 24);
  }
};

std::uint32_t at(const ScreenPicture& p, int x, int y) {
  return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x)];
}

TEST_F(StatesOnX11, F5KeepsThePictureAndF9BringsItBack) {
  const XWindow window = start_paint_game();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(click(window, 20, 30));
  ASSERT_TRUE(wait_for_title(window, "paint 1")) << x_.title(window);
  const ScreenPicture saved = settled(window);
  ASSERT_TRUE(key(window, "F5"));
  ASSERT_TRUE(title_starts(window, "paint 1 - ステートを保存しました")) << x_.title(window) << output();
  // The state's thumbnail is the window's picture.
  const std::optional<platform::PngPicture> picture = thumbnail("quick.state");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 640);
  EXPECT_EQ(picture->height, 480);
  EXPECT_TRUE(picture->pixels == saved.pixels);

  ASSERT_TRUE(click(window, 300, 200));
  ASSERT_TRUE(title_starts(window, "paint 2")) << x_.title(window);
  ASSERT_FALSE(settled(window) == saved);
  ASSERT_TRUE(key(window, "F9"));
  ASSERT_TRUE(title_starts(window, "paint 1 - ステートを読み込みました")) << x_.title(window) << output();
  EXPECT_TRUE(wait_until([&] { return x_.grab(window) == saved; }));
  close_normally(window);
}

TEST_F(StatesOnX11, TheMenuShowsEachStatesPictureInItsPlaceAndTheMouseLoadsOne) {
  const XWindow window = start_paint_game();
  ASSERT_NE(window, 0u);
  // Slot 2 holds the game with one square painted, the quick slot with two.
  ASSERT_TRUE(click(window, 20, 30));
  ASSERT_TRUE(wait_for_title(window, "paint 1")) << x_.title(window);
  const ScreenPicture one_square = settled(window);
  ASSERT_TRUE(key(window, "F7"));
  ASSERT_TRUE(wait_until([&] { return !(x_.grab(window) == one_square); }));
  ASSERT_TRUE(key(window, "2 s"));
  ASSERT_TRUE(title_starts(window, "paint 1 - ステートを保存しました")) << x_.title(window) << output();
  ASSERT_TRUE(wait_until([&] { return x_.grab(window) == one_square; }));
  ASSERT_TRUE(click(window, 300, 200));
  ASSERT_TRUE(title_starts(window, "paint 2")) << x_.title(window);
  const ScreenPicture two_squares = settled(window);
  ASSERT_TRUE(key(window, "F5"));
  ASSERT_TRUE(title_starts(window, "paint 2 - ステートを保存しました")) << x_.title(window) << output();

  ASSERT_TRUE(key(window, "F7"));
  // The game's 160 x 120 client area enlarged four times: the panel's picture is drawn at
  // the window's own pixels.
  const platform::PixelRect panel = state_menu_panel({160, 120});
  const StateMenuLayout layout = state_menu_layout({160, 120}, {panel.width * 4, panel.height * 4},
                                                   services::states::menu_slot_names().size(), services::states::kMenuRows);
  EXPECT_EQ(layout.drawn, (platform::Size{512, 352}));
  const int px = panel.x * 4, py = panel.y * 4;
  ScreenPicture menu;
  ASSERT_TRUE(wait_until([&] {
    menu = x_.grab(window);
    return menu.width == 640 && at(menu, px + 1, py + 1) == kStateMenuPanelColour;
  })) << output();
  menu = settled(window);
  if (const char* tmp = std::getenv("KOBU_TEST_TMP"))
    std::ofstream(std::string(tmp) + "/state_menu_x11.png", std::ios::binary) << png_of(menu, dir_);

  // Around the panel the game's picture is as it was.
  int outside_changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (x < px || x >= px + layout.drawn.width || y < py || y >= py + layout.drawn.height)
        outside_changed += at(menu, x, y) != at(two_squares, x, y);
  EXPECT_EQ(outside_changed, 0);
  // Each filled slot shows its state's own picture, each pixel the nearest one of it.
  struct Filled {
    std::size_t slot;
    const char* file;
    const ScreenPicture* shown;
  };
  for (const Filled& f : {Filled{1, "slot02.state", &one_square}, Filled{10, "quick.state", &two_squares}}) {
    const std::optional<platform::PngPicture> picture = thumbnail(f.file);
    ASSERT_TRUE(picture) << f.file;
    EXPECT_TRUE(picture->pixels == f.shown->pixels) << f.file;
    const platform::PixelRect place = thumbnail_place(layout.thumbnail_boxes[f.slot], picture->width, picture->height);
    // Rows of 40 pixels: a box of 45 x 34, which the 4:3 picture fills but for a row.
    const platform::PixelRect& box = layout.thumbnail_boxes[f.slot];
    EXPECT_EQ(box, (platform::PixelRect{layout.cells[f.slot].x + 3, layout.cells[f.slot].y + 3, 45, 34}));
    EXPECT_EQ(place, (platform::PixelRect{box.x, box.y, 45, 33}));
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(layout.drawn.width) * layout.drawn.height, 0);
    draw_thumbnail(picture->pixels, picture->width, picture->height, expected, layout.drawn.width, place);
    int wrong = 0;
    for (int y = place.y; y < place.y + place.height; ++y)
      for (int x = place.x; x < place.x + place.width; ++x)
        wrong += at(menu, px + x, py + y) != expected[static_cast<std::size_t>(y) * layout.drawn.width + x];
    EXPECT_EQ(wrong, 0) << f.file;
  }
  // An empty slot's box is the empty colour throughout; the chosen slot (2) is marked.
  const platform::PixelRect empty = layout.thumbnail_boxes[0];
  int not_empty = 0;
  for (int y = empty.y; y < empty.y + empty.height; ++y)
    for (int x = empty.x; x < empty.x + empty.width; ++x) not_empty += at(menu, px + x, py + y) != kStateMenuEmptyThumbnail;
  EXPECT_EQ(not_empty, 0);
  const auto corner = [&](std::size_t slot) {
    const platform::PixelRect& c = layout.cells[slot];
    return at(menu, px + c.x + c.width - 2, py + c.y + c.height - 2);
  };
  EXPECT_EQ(corner(1), kStateMenuSelectedColour);
  EXPECT_EQ(corner(0), kStateMenuCellColour);
  EXPECT_EQ(corner(10), kStateMenuCellColour);

  // The mouse: slot 2's cell, then the load button; the game is back at one square.
  const platform::PixelRect& cell = layout.cells[1];
  ASSERT_TRUE(click(window, px + cell.x + cell.width - 10, py + cell.y + 5));
  ASSERT_TRUE(click(window, px + layout.load.x + 5, py + layout.load.y + 5));
  ASSERT_TRUE(title_starts(window, "paint 1 - ステートを読み込みました")) << x_.title(window) << output();
  EXPECT_TRUE(wait_until([&] { return x_.grab(window) == one_square; }));
  close_normally(window);
}

}  // namespace
}  // namespace kobu::testing

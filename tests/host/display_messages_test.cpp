/*
 * Drives the window through platform messages and checks how the display answers: presenting,
 * placing the window, changing between window and full screen, and handing the desktop's mode
 * back. Queued input takes effect in pump(), while send_message and destroy_window act at once.
 */
#include "host/display_messages.h"

#include <gtest/gtest.h>

#include "platform/virtual_keys.h"
#include "tests/screen/display_testing.h"

namespace kobu::host {
namespace {

using namespace platform;
using screen::testing::Backend;
using screen::testing::DisplayFixture;
using screen::testing::pattern;

// Alt goes down first and comes up last, so both Return events arrive while it is held. Releasing
// both keys lets the next call count as a new press.
void alt_enter(DisplayFixture& f) {
  f.platform.key_event(VK_MENU, true);
  f.platform.key_event(VK_RETURN, true);
  f.platform.key_event(VK_RETURN, false);
  f.platform.key_event(VK_MENU, false);
  f.pump();
}

TEST(DisplayMessages, PaintingPresentsTheWholeScreenAndLeavesItMarked) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(16, 8);
  f.show_pattern();
  f.platform.windows().invalidate(f.window);
  f.pump();
  // Two opposite corners and an inner point show that the whole 16 by 8 screen was presented, not
  // just a part.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{15, 7}, std::pair{9, 3}})
    EXPECT_EQ(f.window_pixel(x, y), 0xFF000000u | pattern(x, y));
  EXPECT_EQ(f.runtime.state.present_request, 0);
  // Marked again, so the next round presents it all once more.
  EXPECT_EQ(f.runtime.scene.region.min_x, 0);
  EXPECT_EQ(f.runtime.scene.region.max_y, 8);
}

TEST(DisplayMessages, ADisplayChangePlacesTheWindowAgain) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(640, 480);
  f.window_record().position = {5, 5};
  // The message carries the depth, 32, and the new desktop size. The window is centred across it:
  // (1920 − 640) / 2 = 640.
  f.platform.windows().send_message({f.window, WM_DISPLAYCHANGE, 32, make_lparam(1920, 1080)});
  EXPECT_EQ(f.window_record().position, (Point{640, 289}));
}

TEST(DisplayMessages, AltEnterSwitchesBetweenWindowAndFullScreen) {
  DisplayFixture f(Backend::DirectDraw);
  f.make_screen(800, 600);
  // Two full rounds show that leaving full screen restores the desktop's mode and that entering
  // again still works.
  for (const std::int32_t expected : {1, 0, 1, 0}) {
    alt_enter(f);
    EXPECT_EQ(f.display.fullscreen(), expected);
    EXPECT_EQ(f.platform.display().current_mode(),
              (expected ? DisplayMode{800, 600, 32} : DisplayMode{1920, 1080, 32}));
    EXPECT_EQ(f.runtime.state.fullscreen, expected);
  }
  EXPECT_TRUE(f.boxes().empty());
}

TEST(DisplayMessages, TheMaximiseCommandGoesFullScreen) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(800, 600);
  f.platform.windows().send_message({f.window, WM_SYSCOMMAND, SC_MAXIMIZE, 0});
  EXPECT_EQ(f.display.fullscreen(), 1);
  EXPECT_EQ(f.window_record().size, (Size{800, 600}));
}

TEST(DisplayMessages, TheFocusComingBackRetakesTheDisplayMode) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(800, 600);
  ASSERT_EQ(f.display.set_fullscreen(1), 0);
  // Another program comes to the front and puts the desktop's mode back.
  f.platform.windows().deactivate();
  f.platform.display().restore_display_mode();
  EXPECT_EQ(f.platform.display().current_mode(), (DisplayMode{1920, 1080, 32}));
  // Full screen is still the wanted state while the desktop's mode is back, so regaining the focus
  // has to set 800 by 600 again.
  f.platform.windows().set_focus(f.window);
  f.pump();
  EXPECT_EQ(f.platform.display().current_mode(), (DisplayMode{800, 600, 32}));
  EXPECT_EQ(f.display.fullscreen(), 1);
  // A focus that was never lost changes nothing.
  const std::size_t changes = f.platform.display().mode_history().size();
  // The history is counted after the mode was retaken, so any further entry would come from this
  // message.
  f.platform.windows().send_message({f.window, WM_SETFOCUS, 0, 0});
  EXPECT_EQ(f.platform.display().mode_history().size(), changes);
}

TEST(DisplayMessages, ShutdownGivesTheDesktopItsModeBack) {
  DisplayFixture f(Backend::Gdi);
  f.make_screen(800, 600);
  ASSERT_EQ(f.display.set_fullscreen(1), 0);
  f.platform.windows().destroy_window(f.window);
  EXPECT_EQ(f.platform.display().current_mode(), (DisplayMode{1920, 1080, 32}));
  // Nothing is presented once the display is released.
  f.runtime.state.present_request = 1;
  // Presenting clears the request, as the painting test shows; a request still at 1 means that the
  // call did nothing.
  f.display.present_screen();
  EXPECT_EQ(f.runtime.state.present_request, 1);
}

}  // namespace
}  // namespace kobu::host

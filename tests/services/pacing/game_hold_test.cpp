#include "services/pacing/game_hold.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"

namespace kobu::services::pacing {
namespace {

// The backlog and a debugger's stop hold the game alike: its clock stands and its input is
// kept. Either may let go first; the game goes on only once both have.
TEST(GameHold, TheGameGoesOnOnceNoHolderHoldsIt) {
  platform::HeadlessPlatform platform;
  platform::HeadlessWindows& windows = platform.windows();
  {
    Pacing pacing({3, 8, false}, platform.clock(), platform.trace(), 0x77);
    GameHold hold(pacing, windows);
    const auto standing = [&] { return platform.clock().rate() == 0 && windows.input_kept(); };
    const auto going = [&] { return platform.clock().rate() == 3 && !windows.input_kept(); };
    EXPECT_TRUE(going());
    hold.hold(Holder::Backlog, true);
    EXPECT_TRUE(standing());
    hold.hold(Holder::Debugger, true);
    hold.hold(Holder::Backlog, false);  // the backlog closed while the game was stopped
    EXPECT_TRUE(standing());
    EXPECT_TRUE(hold.held_by(Holder::Debugger));
    EXPECT_FALSE(hold.held_by(Holder::Backlog));
    hold.hold(Holder::Debugger, true);  // a second hold by the same holder changes nothing
    hold.hold(Holder::Debugger, false);
    EXPECT_TRUE(going());
    hold.hold(Holder::Debugger, false);  // nor does letting go twice
    EXPECT_TRUE(going());
    hold.hold(Holder::Debugger, true);
    EXPECT_TRUE(standing());
  }
  // Gone while held, the hold gives the input back (and the pacing the clock).
  EXPECT_FALSE(windows.input_kept());
  EXPECT_EQ(platform.clock().rate(), 1u);
}

}  // namespace
}  // namespace kobu::services::pacing

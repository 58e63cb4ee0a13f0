#include "services/pacing/pacing.h"

#include <gtest/gtest.h>

#include "platform/headless/virtual_clock.h"
#include "platform/trace/trace_log.h"

namespace kobu::services::pacing {
namespace {

TEST(FastForwardKey, TheStoreNamesItOrF8Stays) {
  using platform::SettingValue;
  struct Case {
    std::optional<std::vector<SettingValue>> stored;
    int key;
  };
  const Case kCases[] = {
      {std::nullopt, 0x77},
      {std::vector<SettingValue>{{"FastForward", "0x09"}}, 0x09},
      {std::vector<SettingValue>{{"fastforward", "116"}}, 116},
      {std::vector<SettingValue>{{"FastForward", "0x100"}}, 0x77},  // not a key
      {std::vector<SettingValue>{{"FastForward", "F9"}}, 0x77},
      {std::vector<SettingValue>{{"FastForward", ""}}, 0x77},
      {std::vector<SettingValue>{{"Backlog", "0x7A"}}, 0x77},
  };
  for (const Case& c : kCases) EXPECT_EQ(fast_forward_key(c.stored), c.key);
}

// The clock's rate: the speed, times the fast-forward factor while the key is held (other
// keys change nothing), 0 while paused; a line not read before stops fast-forward only
// with --skip-read, and every line counts as read once seen.
TEST(Pacing, TheClocksRateFollowsSpeedKeyPauseAndUnreadLines) {
  platform::PlatformOptions o;
  platform::VirtualClock clock(o);
  platform::TraceLog trace;
  {
    Pacing pacing({2, 8, true}, clock, trace, 0x77);
    EXPECT_EQ(clock.rate(), 2u);
    pacing.kept_key(0x77, true);
    EXPECT_EQ(clock.rate(), 16u);
    pacing.kept_key(0x78, false);
    EXPECT_EQ(clock.rate(), 16u);
    pacing.pause(true);
    EXPECT_EQ(clock.rate(), 0u);
    pacing.pause(false);
    EXPECT_EQ(clock.rate(), 16u);
    pacing.read_lines().read_before("seen");
    pacing.line_read({0, 0, "seen", "seen"});
    EXPECT_EQ(clock.rate(), 16u);
    pacing.line_read({0, 0, "new", "new"});
    EXPECT_EQ(clock.rate(), 2u);
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"[pacing] fast-forward stops at a line not read before: new"});
    pacing.line_read({0, 0, "newer", "newer"});  // not fast-forwarding: nothing to stop
    EXPECT_EQ(trace.lines().size(), 1u);
    pacing.kept_key(0x77, false);
    pacing.kept_key(0x77, true);  // pressed again, it goes on
    EXPECT_EQ(clock.rate(), 16u);
  }
  EXPECT_EQ(clock.rate(), 1u);  // gone, the clock keeps its own pace
}

}  // namespace
}  // namespace kobu::services::pacing

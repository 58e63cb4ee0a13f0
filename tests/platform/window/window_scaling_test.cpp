#include "platform/window/window_scaling.h"

#include <gtest/gtest.h>

namespace kobu::platform {
namespace {

TEST(WindowScaling, TheStoreSetsItAndTheCommandLineWins) {
  using Values = std::vector<SettingValue>;
  struct Case {
    std::optional<Values> stored;
    WindowScaling command_line, expected;
  };
  const Case cases[] = {
      {std::nullopt, {}, {0, false}},
      {Values{{"Scale", "3"}, {"Smooth", "1"}}, {}, {3, true}},
      {Values{{"SCALE", "2"}, {"smooth", "0"}}, {}, {2, false}},  // names in any case
      {Values{{"Scale", "3"}}, {2, false}, {2, false}},           // the command line wins
      {Values{{"Smooth", "0"}}, {0, true}, {0, true}},
      {Values{{"Scale", "9"}}, {}, {0, false}},  // out of range: left out
      {Values{{"Scale", "0"}}, {}, {0, false}},
      {Values{{"Scale", "2x"}}, {}, {0, false}},
      {Values{{"Scale", ""}, {"Smooth", "yes"}}, {}, {0, false}},
      {Values{{"Scale", "8"}, {"Other", "1"}}, {}, {8, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(window_scaling(c.stored, c.command_line), c.expected);
}

TEST(WindowScaling, TheFactorAskedForWhenItFitsElseTheLargestThatDoes) {
  struct Case {
    int requested;
    Size area, client;
    WindowFactor expected;
  };
  const Case cases[] = {
      {0, {1600, 1200}, {160, 120}, {10, false}},  // none asked: the largest that fits
      {2, {1600, 1200}, {160, 120}, {2, false}},
      {10, {1600, 1200}, {160, 120}, {10, false}},  // exactly the area
      {8, {1600, 1200}, {210, 49}, {7, true}},     // 1680 columns: too wide
      {3, {1600, 1200}, {640, 480}, {2, true}},
      {3, {1920, 1000}, {640, 480}, {2, true}},    // too high
      {2, {500, 300}, {640, 480}, {1, true}},      // not even once: 1 all the same
      {0, {500, 300}, {640, 480}, {1, false}},
      {1, {500, 300}, {640, 480}, {1, false}},
      {4, {0, 0}, {640, 480}, {4, false}},         // a desktop of no size: as asked
      {0, {0, 0}, {640, 480}, {1, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_factor(c.requested, c.area, c.client), c.expected)
        << c.requested << " in " << c.area.width << " x " << c.area.height;
}

}  // namespace
}  // namespace kobu::platform

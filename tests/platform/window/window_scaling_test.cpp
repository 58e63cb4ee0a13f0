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

}  // namespace
}  // namespace kobu::platform

#include "host/command_line.h"

#include <gtest/gtest.h>

namespace kobu::host {
namespace {

TEST(CommandLine, ScaleTakesAWholeFactorFromOneToEight) {
  struct Case {
    std::vector<std::string> arguments;
    int factor;
    bool smooth;
    bool error;
  };
  const Case cases[] = {
      {{"--scale", "2"}, 2, false, false},  {{"--scale", "1", "--smooth"}, 1, true, false},
      {{"--scale", "8"}, 8, false, false},  {{"--smooth", "Game"}, 0, true, false},
      {{"--scale", "0"}, 0, false, true},   {{"--scale", "9"}, 0, false, true},
      {{"--scale", "2.5"}, 0, false, true}, {{"--scale", "-1"}, 0, false, true},
      {{"--scale"}, 0, false, true},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parse_kobu_arguments(c.arguments);
    EXPECT_EQ(cl.platform.window_scaling.factor, c.factor) << c.arguments[0] << " " << c.arguments.size();
    EXPECT_EQ(cl.platform.window_scaling.smooth, c.smooth);
    EXPECT_EQ(!cl.error.empty(), c.error) << cl.error;
  }
  EXPECT_EQ(parse_kobu_arguments({"--scale", "9"}).error, "--scale takes a whole factor from 1 to 8");
  EXPECT_EQ(parse_kobu_arguments({"--smooth", "Game"}).game_dir, "Game");
  EXPECT_NE(kobu_usage().find("  --scale N "), std::string::npos);
}

// A single-dash option the program does not know is ignored, as the game ignores it, with
// a note; an unknown "--" option is still an error.
TEST(CommandLine, UnknownSingleDashOptionsAreIgnoredWithANote) {
  const CommandLine cl = parse_kobu_arguments({"-x", "-w", "-fullscreen", "Game"});
  EXPECT_EQ(cl.error, "");
  EXPECT_EQ(cl.game_dir, "Game");
  EXPECT_EQ(cl.game_options, "-w");
  EXPECT_EQ(cl.notes, (std::vector<std::string>{
                          "ignoring the unknown option -x (the game's own options are -cd, -v and -w)",
                          "ignoring the unknown option -fullscreen (the game's own options are -cd, -v and -w)"}));
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case kCases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--"}, "unknown option --"},
      {{"--x", "-y"}, "unknown option --x"},
  };
  for (const Case& c : kCases) EXPECT_EQ(parse_kobu_arguments(c.arguments).error, c.error) << c.arguments[0];
  EXPECT_EQ(parse_kobu_arguments({"-"}).game_dir, "-");
}

// --verbose shows the trace; without it the trace stays off standard error.
TEST(CommandLine, VerboseShowsTheTrace) {
  EXPECT_FALSE(parse_kobu_arguments({"Game"}).platform.verbose);
  const CommandLine cl = parse_kobu_arguments({"--verbose", "Game"});
  EXPECT_TRUE(cl.platform.verbose);
  EXPECT_EQ(cl.game_dir, "Game");
  EXPECT_EQ(cl.error, "");
  EXPECT_NE(kobu_usage().find("  --verbose "), std::string::npos);
}

}  // namespace
}  // namespace kobu::host

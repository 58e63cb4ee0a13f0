/*
 * Feeds short argument lists to the parser and compares the CommandLine that comes back: its
 * settings, its error text and its notes. A refused list is reported as data, with a non-empty
 * error whose wording is checked exactly, while an accepted one leaves the error empty. Memory
 * sizes are also parsed on their own, apart from the option that uses them. Tests that search the
 * usage text tie the help to the parser, so an option's entry there has to change with it.
 */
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
  // A factor of 0 stands both for no --scale and for a refused one; only the error tells them
  // apart. {"--smooth", "Game"} gives 0 without an error, {"--scale", "0"} gives 0 with one.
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
  // The spaces around the text are part of the match: two in front and one behind, as in the
  // option's own indented entry.
  EXPECT_NE(kobu_usage().find("  --scale N "), std::string::npos);
}

// A single-dash option the program does not know is ignored, as the game ignores it, with
// a note; an unknown "--" option is still an error.
TEST(CommandLine, UnknownSingleDashOptionsAreIgnoredWithANote) {
  // The known -w sits between two unknown options, so skipping one must not stop the scan. Notes
  // keep the order of the arguments.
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
  // A bare "--" is an unknown option, not an end-of-options mark.
  const Case kCases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--"}, "unknown option --"},
      {{"--x", "-y"}, "unknown option --x"},
  };
  for (const Case& c : kCases) EXPECT_EQ(parse_kobu_arguments(c.arguments).error, c.error) << c.arguments[0];
  // A lone dash counts as a directory name, not as an option.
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

// --dap and --dap-port start a debugging session; the port is a real one.
TEST(CommandLine, DapOnStandardStreamsOrALoopbackPort) {
  EXPECT_TRUE(parse_kobu_arguments({"--dap"}).dap);
  // Port 0 means none was given; it cannot clash with a real one, since --dap-port refuses 0.
  EXPECT_EQ(parse_kobu_arguments({"--dap"}).dap_port, 0);
  const CommandLine cl = parse_kobu_arguments({"--dap-port", "4711"});
  EXPECT_TRUE(cl.dap);
  EXPECT_EQ(cl.dap_port, 4711);
  for (const char* bad : {"0", "65536", "-1", "x", ""})
    EXPECT_EQ(parse_kobu_arguments({"--dap-port", bad}).error, "--dap-port takes a port from 1 to 65535") << bad;
  EXPECT_NE(kobu_usage().find("  --dap-port N "), std::string::npos);
}

// --autosave-minutes: 5 unless given, 0 for none, at most what the game's clock counts.
TEST(CommandLine, AutosaveMinutesTakeAWholeNumberFromZero) {
  EXPECT_EQ(parse_kobu_arguments({"Game"}).services.autosave_minutes, 5);
  EXPECT_EQ(parse_kobu_arguments({"--autosave-minutes", "0"}).services.autosave_minutes, 0);
  // 35791 minutes are 2147460000 ms, which fits a signed 32-bit count (2147483647); 35792 would be
  // 2147520000.
  EXPECT_EQ(parse_kobu_arguments({"--autosave-minutes", "35791"}).services.autosave_minutes, 35791);
  for (const char* bad : {"35792", "-1", "2.5", "x", ""})
    EXPECT_EQ(parse_kobu_arguments({"--autosave-minutes", bad}).error,
              "--autosave-minutes takes a whole number of minutes from 0 to 35791")
        << bad;
  EXPECT_NE(kobu_usage().find("  --autosave-minutes N "), std::string::npos);
}

TEST(CommandLine, MemoryLimitTakesBytesOrWholeUnits) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> bytes;
  };
  // Units are powers of 1024 in either case and in each spelling: 64k is 65536. 8589934591 is 2^33
  // − 1, so as GiB it gives 2^63 − 2^30; one more would be 2^63, past std::int64_t.
  const Case kCases[] = {
      {"1048576", 1048576},
      {"512M", 512 * 1048576LL},
      {"2G", 2LL << 30},
      {"64k", 64 * 1024},
      {"3MiB", 3 * 1048576LL},
      {"1gb", 1LL << 30},
      {"100B", 100},
      {"8589934591G", 8589934591LL << 30},  // the largest count of GiB that fits
      {"8589934592G", std::nullopt},
      {"0", std::nullopt},
      {"0M", std::nullopt},
      {"-1M", std::nullopt},
      {"1.5G", std::nullopt},
      {"M", std::nullopt},
      {"12T", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : kCases) EXPECT_EQ(parse_memory_size(c.text), c.bytes) << c.text;
  EXPECT_EQ(parse_kobu_arguments({"--memory-limit", "256M", "Game"}).memory_limit, 256 * 1048576LL);
  // Since a size of 0 is refused, 0 here can only mean that no limit was given.
  EXPECT_EQ(parse_kobu_arguments({"Game"}).memory_limit, 0);  // the default
  EXPECT_EQ(parse_kobu_arguments({"--memory-limit", "lots"}).error,
            "--memory-limit takes a size such as 512M or 2G (bytes, or K, M, G)");
}

}  // namespace
}  // namespace kobu::host

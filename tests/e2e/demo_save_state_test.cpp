// Save states are exact: the demo played to a moment, saved, and restored in a new process
// that plays on with the rest of the input shows at the end the very picture of a run that
// never stopped (the checked-in pictures of the uninterrupted runs). The state's thumbnail
// is the window's picture when it was taken.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "services/states/state_file.h"
#include "tests/e2e/demo_game.h"
#include "tests/e2e/golden.h"

namespace {

using kobu::testing::DemoRun;

struct Resumption {
  const char* name;
  int saved_at_ms;
  int run_to_ms;
  const char* golden;
};

// The title, the question being typed and the answers shown; played on to the answers,
// the movie and the ending.
const Resumption kResumptions[] = {
    {"TitleToChoice", 1200, 4200, "demo_choice_gdi.png"},
    {"TypingToChoice", 3300, 4200, "demo_choice_gdi.png"},
    {"ChoiceToMovie", 4200, 5600, "demo_movie_gdi.png"},
    {"TypingToEnding", 3300, 9000, "demo_ending_gdi.png"},
};

// The input lines timed after `ms`: what the restored run has still to be given.
std::string input_after(const std::string& input, int ms) {
  std::istringstream lines(input);
  std::string out;
  for (std::string line; std::getline(lines, line);)
    if (std::stoi(line) > ms) out += line + "\n";
  return out;
}

class DemoSaveState : public ::testing::TestWithParam<Resumption> {};

TEST_P(DemoSaveState, RestoredRunEndsOnTheUninterruptedPicture) {
  const Resumption& r = GetParam();
  DemoRun demo;
  const std::string state = demo.folder("moment.state");
  // The run ends at the pass the state was taken after, so its last picture is the state's
  // thumbnail.
  const std::string shot = demo.screenshot("gdi", r.saved_at_ms, kobu::testing::kDemoKeys,
                                           " --save-state-at " + std::to_string(r.saved_at_ms) + " " +
                                               kobu::testing::shell_quoted(state));
  const std::string bytes = kobu::testing::read_file(state);
  kobu::services::states::StateFile header;
  ASSERT_EQ(kobu::services::states::decode_state_header(
                {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, header),
            "");
  EXPECT_EQ(std::string(header.thumbnail_png.begin(), header.thumbnail_png.end()), shot);
  DemoRun fresh;
  kobu::testing::expect_golden(
      fresh.screenshot("gdi", r.run_to_ms, input_after(kobu::testing::kDemoKeys, r.saved_at_ms),
                       " --load-state " + kobu::testing::shell_quoted(state)),
      r.golden);
}

INSTANTIATE_TEST_SUITE_P(Moments, DemoSaveState, ::testing::ValuesIn(kResumptions),
                         [](const ::testing::TestParamInfo<Resumption>& info) { return std::string(info.param.name); });

}  // namespace

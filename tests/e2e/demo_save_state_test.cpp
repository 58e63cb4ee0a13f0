// Save states are exact: the demo played to a moment, saved, and restored in a new process
// that plays on with the rest of the input shows at the end the very picture of a run that
// never stopped (the checked-in pictures of the uninterrupted runs). The state's thumbnail
// is the window's picture when it was taken.
#include <gtest/gtest.h>

#include <cstdio>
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

namespace {

// F5 is the program's: it writes the quick slot in the save folder's states folder, and the
// game never sees the key.
TEST(DemoQuickState, F5WritesTheQuickSlot) {
  DemoRun demo;
  demo.play("gdi", 3400, "2500 move 300 200\n2510 click left\n3300 key down F5\n3310 key up F5\n", "");
  const std::string bytes = kobu::testing::read_file(demo.save_folder() + "/states/quick.state");
  kobu::services::states::StateFile header;
  ASSERT_EQ(kobu::services::states::decode_state_header(
                {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, header),
            "");
  ASSERT_GT(header.thumbnail_png.size(), 8u);
  EXPECT_EQ(std::string(header.thumbnail_png.begin(), header.thumbnail_png.begin() + 4), "\x89PNG");
}

// F9 goes back to the quick slot: the title saved with F5, then the click that starts the
// wipe, then F9, plays on as a run in which the title was never clicked (the game's clock
// went back with it; the player's later input comes when it comes).
TEST(DemoQuickState, F9GoesBackToTheQuickSlot) {
  DemoRun quick, unclicked, clicked;
  const std::string shot = quick.screenshot(
      "gdi", 3300, "2000 key down F5\n2010 key up F5\n2500 move 300 200\n2510 click left\n3000 key down F9\n3010 key up F9\n");
  EXPECT_EQ(shot, unclicked.screenshot("gdi", 3300, "2500 move 300 200\n"));
  EXPECT_FALSE(shot == clicked.screenshot("gdi", 3300, "2500 move 300 200\n2510 click left\n"));
}

// A state cut short is refused before the game plays: exit code 2 and the reason.
TEST(DemoQuickState, ACutShortStateIsRefused) {
  DemoRun demo;
  const std::string state = demo.folder("moment.state");
  demo.play("gdi", 1200, "", " --save-state-at 1200 " + kobu::testing::shell_quoted(state));
  const std::string bytes = kobu::testing::read_file(state);
  const std::string cut = demo.folder("cut.state");
  {
    std::FILE* f = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size() / 2, f);
    std::fclose(f);
  }
  const kobu::testing::KobuResult r =
      kobu::testing::run_kobu("--headless -w --backend gdi --run-for 2000 --config-dir " +
                              kobu::testing::shell_quoted(demo.folder("config")) + " --appdata " +
                              kobu::testing::shell_quoted(demo.folder("appdata")) + " --load-state " +
                              kobu::testing::shell_quoted(cut) + " " + kobu::testing::shell_quoted(demo.folder("Demo")));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.output, "kobu: " + cut + ": the save state is damaged (it is cut short or its contents were changed)\n");
}

}  // namespace

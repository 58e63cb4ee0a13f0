// The demo game played headless from timed input, as CI plays it: its screenshots at moments
// of each scene (the title by day, the wipe to the night, the question being typed, the
// answers, the shooting star's movie, the ending the answer chose) must be the checked-in
// pictures, for the software-composed and the GPU-composed back ends. KOBU_UPDATE_GOLDEN=1
// writes the pictures instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/demo_game.h"
#include "tests/e2e/golden.h"

namespace {

using kobu::testing::DemoRun;
using kobu::testing::expect_golden;

struct Moment {
  const char* backend;
  int run_for_ms;
  const char* golden;
};

// The keyboard's way through (kDemoKeys): the title's click, the wipe, the girl and her
// question, Down to the second answer, Enter, the movie, the ending.
const Moment kMoments[] = {
    {"gdi", 1200, "demo_day_gdi.png"},
    {"gdi", 2000, "demo_wipe_gdi.png"},
    {"gdi", 3300, "demo_typing_gdi.png"},
    {"gdi", 4200, "demo_choice_gdi.png"},
    {"gdi", 5600, "demo_movie_gdi.png"},
    {"gdi", 9000, "demo_ending_gdi.png"},
    // The GPU draws the whole screen every frame, which makes its runs the longest: the
    // typing, the same composition as the answers' moment, is the software back end's only.
    {"d3d", 1200, "demo_day_d3d.png"},
    {"d3d", 2000, "demo_wipe_d3d.png"},
    {"d3d", 4200, "demo_choice_d3d.png"},
    {"d3d", 5600, "demo_movie_d3d.png"},
    {"d3d", 9000, "demo_ending_d3d.png"},
};

class DemoGolden : public ::testing::TestWithParam<Moment> {};

TEST_P(DemoGolden, ScreenshotIsThePicture) {
  const Moment& m = GetParam();
  DemoRun demo;
  expect_golden(demo.screenshot(m.backend, m.run_for_ms, kobu::testing::kDemoKeys), m.golden);
}

INSTANTIATE_TEST_SUITE_P(Moments, DemoGolden, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) {
                           // "demo_wipe_gdi.png" is the moment wipe_gdi.
                           const std::string golden = info.param.golden;
                           const std::size_t start = golden.find('_') + 1;
                           return golden.substr(start, golden.find('.') - start);
                         });

// The mouse's way: it points at the second answer, then clicks the first, whose ending
// differs from the keyboard's.
TEST(DemoChoice, AClickOnAnAnswerChoosesIt) {
  DemoRun demo;
  const std::string shot = demo.screenshot("gdi", 9000, kobu::testing::kDemoMouse);
  expect_golden(shot, "demo_ending_mouse_gdi.png");
  DemoRun keys;
  EXPECT_FALSE(shot == keys.screenshot("gdi", 9000, kobu::testing::kDemoKeys));
}

// The answer is kept in the save folder as soon as it is given; the next start's title
// says where the story goes on, and after the wipe it goes on at the shooting star.
TEST(DemoSave, AnAnsweredQuestionGoesOnAtTheShootingStar) {
  DemoRun demo;
  demo.screenshot("gdi", 5000, kobu::testing::kDemoKeys);
  EXPECT_FALSE(kobu::testing::read_file(demo.save_file()).empty());
  expect_golden(demo.screenshot("gdi", 1200, ""), "demo_day_saved_gdi.png");
  expect_golden(demo.screenshot("gdi", 3200, "2500 move 300 200\n2510 click left\n"), "demo_resumed_gdi.png");
}

// The click that closes the ending starts the story anew and counts the ending.
TEST(DemoSave, AnEndingSeenStartsAgainFromTheBeginning) {
  DemoRun demo;
  demo.screenshot("gdi", 10000, std::string(kobu::testing::kDemoKeys) + "10300 click left\n");
  const std::string shot = demo.screenshot("gdi", 1200, "");
  expect_golden(shot, "demo_day_ended_gdi.png");
  DemoRun fresh;
  EXPECT_FALSE(shot == fresh.screenshot("gdi", 1200, ""));
}

}  // namespace

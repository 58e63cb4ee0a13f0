// The slots of save states in headless runs of the demo: the automatic states every few
// minutes of game time, in turn, and the menu driven by keys, which saves to a slot and
// shows it with its time and last line in the next run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/states/state_file.h"
#include "tests/e2e/demo_game.h"

namespace kobu::testing {
namespace {

// When the state in that file was taken, as the menu shows it; empty when it is not one.
std::string taken_at(const std::string& path) {
  const std::string bytes = read_file(path);
  services::states::StateFile header;
  if (!services::states::decode_state_header(
           {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, header).empty())
    return {};
  const platform::LocalTime& t = header.taken_at;
  return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

// One a minute, into the three slots in turn: the fourth goes over the first, the oldest.
TEST(KobuStateSlots, AutomaticStatesGoIntoTheirSlotsInTurn) {
  DemoRun demo;
  const KobuResult r = demo.run_with(250000, "", " --verbose --autosave-minutes 1");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output,
            "kobu: [states] saved auto1.state\n"
            "kobu: [states] saved auto2.state\n"
            "kobu: [states] saved auto3.state\n"
            "kobu: [states] saved auto1.state\n");
  const std::string folder = demo.save_folder() + "/states/";
  // The virtual clock starts at noon; each state is taken once its minute of game
  // time is over (the first second of the run is the program's start).
  EXPECT_EQ(taken_at(folder + "auto1.state"), "12:4:1");
  EXPECT_EQ(taken_at(folder + "auto2.state"), "12:2:1");
  EXPECT_EQ(taken_at(folder + "auto3.state"), "12:3:1");
}

// A restored game counts its minutes from the state's moment: saved at 50 s, restored and
// run to 105 s, it is not yet due (at 110 s), though more than a minute has passed since
// the game's start.
TEST(KobuStateSlots, ARestoredGameCountsTheMinutesFromTheStatesMoment) {
  DemoRun demo;
  const std::string state = demo.folder("moment.state");
  demo.play("gdi", 50000, "", " --autosave-minutes 0 --save-state-at 50000 " + shell_quoted(state));
  const KobuResult early = demo.run_with(105000, "", " --verbose --autosave-minutes 1 --load-state " + shell_quoted(state));
  EXPECT_EQ(early.exit_code, 0);
  EXPECT_EQ(early.output, "");
  const KobuResult due = demo.run_with(115000, "", " --verbose --autosave-minutes 1 --load-state " + shell_quoted(state));
  EXPECT_EQ(due.exit_code, 0);
  EXPECT_EQ(due.output, "kobu: [states] saved auto1.state\n");
}

TEST(KobuStateSlots, NoAutomaticStateWithZeroMinutes) {
  DemoRun demo;
  const KobuResult r = demo.run_with(65000, "", " --verbose --autosave-minutes 0");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_FALSE(std::filesystem::exists(demo.save_folder() + "/states"));
}

// The lines of the output that are about a filled slot or what the menu did.
std::string without_empty_slots(const std::string& output) {
  std::string kept, line;
  for (char c : output) {
    line += c;
    if (c != '\n') continue;
    if (line.size() < 4 || line.compare(line.size() - 4, 4, ": -\n") != 0) kept += line;
    line.clear();
  }
  return kept;
}

// F7, 3 and S save the title to slot 3; in the next run the menu shows it with its time and
// the last line read, and 3 and Enter go back to it.
TEST(KobuStateSlots, TheMenuSavesToASlotAndShowsItsTimeAndLastLineAfterwards) {
  DemoRun demo;
  const KobuResult saved = demo.run_with(
      3000, "2000 key down F7\n2010 key up F7\n2100 key down 3\n2110 key up 3\n2200 key down S\n2210 key up S\n",
      " --verbose");
  EXPECT_EQ(saved.exit_code, 0);
  EXPECT_EQ(without_empty_slots(saved.output),
            "kobu: [states] menu open\n"
            "kobu: [states] save to slot03.state\n"
            "kobu: [states] menu closed\n"
            "kobu: [states] saved slot03.state\n");
  EXPECT_EQ(taken_at(demo.save_folder() + "/states/slot03.state"), "12:0:2");

  const KobuResult loaded = demo.run_with(
      3000, "1500 key down F7\n1510 key up F7\n1600 key down 3\n1610 key up 3\n1700 key down RETURN\n1710 key up RETURN\n",
      " --verbose");
  EXPECT_EQ(loaded.exit_code, 0);
  EXPECT_EQ(without_empty_slots(loaded.output),
            "kobu: [states] menu open\n"
            "kobu: [states]   3: 2000/01/01 12:00 夜の丘にて\n"
            "kobu: [states] > 3: 2000/01/01 12:00 夜の丘にて\n"
            "kobu: [states] load from slot03.state\n"
            "kobu: [states] menu closed\n"
            "kobu: [states] loaded slot03.state\n");
}

// F5 while the menu is open closes it first: what is saved is the game's own picture.
TEST(KobuStateSlots, AQuickSaveClosesTheMenuFirst) {
  DemoRun demo;
  const KobuResult r = demo.run_with(3000, "2000 key down F7\n2010 key up F7\n2100 key down F5\n2110 key up F5\n",
                                     " --verbose");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(without_empty_slots(r.output),
            "kobu: [states] menu open\n"
            "kobu: [states] menu closed\n"
            "kobu: [states] saved quick.state\n");
}

}  // namespace
}  // namespace kobu::testing

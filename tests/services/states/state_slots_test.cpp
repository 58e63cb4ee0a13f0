// The slots' files and what the menu shows of each, from state files as the program writes
// them.
#include "services/states/state_slots.h"

#include <gtest/gtest.h>

#include "base/state_bytes.h"
#include "engine/runtime.h"
#include "platform/headless/headless_platform.h"
#include "platform/window/png_writer.h"
#include "services/states/save_states.h"
#include "tests/support/temp_dir.h"

namespace kobu::services::states {
namespace {

using Kind = SlotName::Kind;

TEST(StateSlots, EachSlotHasItsFileAndItsShownName) {
  struct Case {
    SlotName slot;
    const char* file;
    const char* shown;
  };
  const Case cases[] = {
      {{Kind::Menu, 1}, "slot01.state", "1"},      {{Kind::Menu, 10}, "slot10.state", "10"},
      {{Kind::Quick, 1}, "quick.state", "クイック"}, {{Kind::Auto, 1}, "auto1.state", "オート 1"},
      {{Kind::Auto, 3}, "auto3.state", "オート 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slot_file_name(c.slot), c.file);
    EXPECT_EQ(slot_shown_name(c.slot), c.shown);
  }
}

TEST(StateSlots, TheMenuListsTheTenThenTheQuickSlotThenTheAutomaticOnes) {
  const std::vector<SlotName> names = menu_slot_names();
  ASSERT_EQ(names.size(), 14u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(names[i], (SlotName{Kind::Menu, i + 1}));
  EXPECT_EQ(names[10], (SlotName{Kind::Quick, 1}));
  EXPECT_EQ(names[11], (SlotName{Kind::Auto, 1}));
  EXPECT_EQ(names[13], (SlotName{Kind::Auto, 3}));
}

// The automatic states go round: an empty slot first, then the one taken longest ago.
TEST(StateSlots, TheNextAutomaticStateTakesTheFirstEmptySlotElseTheOldest) {
  using T = platform::LocalTime;
  const T early{2027, 1, 5, 2, 0, 0, 0}, later{2027, 1, 5, 2, 5, 0, 0}, latest{2027, 1, 5, 2, 10, 0, 0};
  const T one_ms_later{2027, 1, 5, 2, 0, 0, 1}, next_year{2028, 1, 1, 0, 0, 0, 0};
  struct Case {
    std::vector<std::optional<T>> taken;
    std::size_t next;
  };
  const Case cases[] = {
      {{std::nullopt, std::nullopt, std::nullopt}, 1},
      {{early, std::nullopt, std::nullopt}, 2},
      {{early, later, std::nullopt}, 3},
      {{early, later, latest}, 1},
      {{latest, later, early}, 3},
      {{later, early, latest}, 2},
      {{one_ms_later, early, latest}, 2},  // milliseconds count
      {{next_year, latest, later}, 3},     // the year weighs most
      {{early, early, early}, 1},          // the lowest of equals
      {{latest, std::nullopt, early}, 2},  // an empty one before the oldest
  };
  for (const Case& c : cases) EXPECT_EQ(next_autosave_slot(c.taken), c.next);
}

TEST(StateSlots, TheTimeIsShownToTheMinute) {
  EXPECT_EQ(shown_time({2027, 1, 5, 2, 38, 15, 999}), "2027/01/05 02:38");
  EXPECT_EQ(shown_time({1999, 12, 31, 23, 59, 59, 0}), "1999/12/31 23:59");
}

// A state's bytes with a 4 x 2 thumbnail and the last line read.
std::vector<std::uint8_t> state_bytes(const StateExpectation& whose, const std::string& line) {
  const std::vector<std::uint32_t> picture = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0,
                                              0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFF654321};
  StateFile state;
  state.program_version = whose.program_version;
  state.game_identity = whose.game_identity;
  state.taken_at = {2027, 1, 5, 2, 38, 15, 250};
  state.thumbnail_png = platform::encode_png_rgb(4, 2, picture.data(), 4);
  base::StateWriter out;
  out.text(line);
  state.sections.push_back({kLastLineTag, out.take()});
  return encode_state(state);
}

TEST(StateSlots, AFilledSlotShowsItsThumbnailTimeAndLastLine) {
  const StateExpectation ours{"1.0.0", 0x1234};
  const platform::StateMenuSlot shown = describe_slot({Kind::Menu, 3}, state_bytes(ours, "夜の丘にて"), ours);
  platform::StateMenuSlot expected;
  expected.name_utf8 = "3";
  expected.filled = expected.usable = expected.savable = true;
  expected.time_utf8 = "2027/01/05 02:38";
  expected.line_utf8 = "夜の丘にて";
  expected.thumbnail_width = 4;
  expected.thumbnail_height = 2;
  expected.thumbnail = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFF654321};
  EXPECT_EQ(shown, expected);
}

TEST(StateSlots, WhatCannotBeLoadedSaysWhyAndAnAutomaticSlotTakesNoSave) {
  const StateExpectation ours{"1.0.0", 0x1234};
  struct Case {
    SlotName slot;
    std::optional<std::vector<std::uint8_t>> bytes;
    bool filled;
    const char* time;
    bool thumbnail;
    bool savable;
  };
  std::vector<std::uint8_t> cut = state_bytes(ours, "x");
  cut.resize(cut.size() - 3);
  const Case cases[] = {
      {{Kind::Menu, 1}, std::nullopt, false, "", false, true},
      {{Kind::Auto, 2}, std::nullopt, false, "", false, false},
      {{Kind::Menu, 2}, state_bytes({"1.0.0", 0x9999}, "x"), true, "別のゲームのステートです", true, true},
      {{Kind::Quick, 1}, state_bytes({"0.9.0", 0x1234}, "x"), true, "別の版のステートです (0.9.0)", true, true},
      {{Kind::Menu, 4}, cut, true, "壊れたステートです", true, true},
      {{Kind::Auto, 1}, std::vector<std::uint8_t>{'n', 'o'}, true, "読み込めないファイルです", false, false},
  };
  for (const Case& c : cases) {
    const platform::StateMenuSlot shown = describe_slot(c.slot, c.bytes, ours);
    EXPECT_EQ(shown.filled, c.filled) << c.time;
    EXPECT_FALSE(shown.usable) << c.time;
    EXPECT_EQ(shown.time_utf8, c.time);
    EXPECT_EQ(shown.line_utf8, "") << c.time;
    EXPECT_EQ(shown.thumbnail.empty(), !c.thumbnail) << c.time;
    EXPECT_EQ(shown.savable, c.savable) << c.time;
  }
}

// The menu unpacks the line only: a state damaged after it shows as it is (its load is
// refused), and the line of a state whose body cannot be unpacked is not shown.
TEST(StateSlots, OnlyTheLineOfTheBodyIsRead) {
  const StateExpectation ours{"1.0.0", 0x1234};
  StateFile state;
  state.program_version = ours.program_version;
  state.game_identity = ours.game_identity;
  base::StateWriter line;
  line.text("夜の丘にて");
  state.sections.push_back({kLastLineTag, line.take()});
  std::vector<std::uint8_t> rest(100000);
  for (std::size_t i = 0; i < rest.size(); ++i) rest[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
  state.sections.push_back({section_tag("HOST"), rest});
  std::vector<std::uint8_t> bytes = encode_state(state);
  bytes.back() ^= 0x40;  // the compressed body's own check, at its very end
  StateFile whole;
  EXPECT_EQ(decode_state(bytes, ours, whole), "the save state is damaged (it is cut short or its contents were changed)");
  const platform::StateMenuSlot shown = describe_slot({Kind::Menu, 1}, bytes, ours);
  EXPECT_TRUE(shown.usable);
  EXPECT_EQ(shown.line_utf8, "夜の丘にて");

  std::vector<std::uint8_t> scrambled = encode_state(state);
  // Past the header (8 + 4 + 4 + 5 + 8 + 28 + 4 bytes of an empty thumbnail + 8) and the
  // block's length: the compressed stream's first bytes.
  const std::size_t body = 8 + 4 + 4 + 5 + 8 + 28 + 4 + 8 + 4;
  for (std::size_t i = body; i < body + 4; ++i) scrambled[i] ^= 0xFF;
  const platform::StateMenuSlot broken = describe_slot({Kind::Menu, 1}, scrambled, ours);
  EXPECT_FALSE(broken.usable);
  EXPECT_EQ(broken.time_utf8, "壊れたステートです");
}

// The program's own save keeps the line it is given, and a load gives it back.
TEST(StateSlots, ASavedStateKeepsTheLastLineForTheMenu) {
  kobu::testing::TempDir dir;
  platform::HeadlessPlatform platform;
  platform.dialogs().set_transcript(nullptr);
  engine::Runtime runtime{platform};
  const std::string path = dir / "slot01.state";
  ASSERT_EQ(save_state(runtime, path, "つづきは第1景から"), "");
  const std::string bytes = kobu::testing::read_file(path);
  const platform::StateMenuSlot shown =
      describe_slot({Kind::Menu, 1}, std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                    {program_version(), game_identity(runtime)});
  EXPECT_TRUE(shown.usable);
  EXPECT_EQ(shown.line_utf8, "つづきは第1景から");
  std::string line;
  ASSERT_EQ(load_state(runtime, path, &line), "");
  EXPECT_EQ(line, "つづきは第1景から");
}

}  // namespace
}  // namespace kobu::services::states

// The save-state file: what it keeps comes back as it was, and a state of another game,
// another format or program version, a damaged or a cut-short one is refused with its
// message and leaves the reader's result alone.
#include "services/states/state_file.h"

#include <gtest/gtest.h>

namespace {

using namespace kobu::services::states;

// The sections cover a short one, a long one of a single repeated byte that compresses well, and
// an empty one.
StateFile sample_state() {
  StateFile s;
  s.program_version = "1.2.3";
  s.game_identity = 0x1122334455667788ull;
  s.taken_at = {2026, 12, 31, 23, 59, 58, 123};
  s.thumbnail_png = {0x89, 'P', 'N', 'G'};
  s.sections.push_back({section_tag("MACH"), {1, 2, 3, 4, 5}});
  s.sections.push_back({section_tag("FRAM"), std::vector<std::uint8_t>(5000, 7)});
  s.sections.push_back({section_tag("NONE"), {}});
  return s;
}

// Matches sample_state in both fields, so a refusal below comes from the one thing its builder
// changed.
const StateExpectation kExpected{"1.2.3", 0x1122334455667788ull};

TEST(StateFile, WhatIsWrittenIsReadBack) {
  const std::vector<std::uint8_t> bytes = encode_state(sample_state());
  StateFile read;
  ASSERT_EQ(decode_state(bytes, kExpected, read), "");
  EXPECT_EQ(read.program_version, "1.2.3");
  EXPECT_EQ(read.game_identity, 0x1122334455667788ull);
  EXPECT_EQ(read.taken_at.year, 2026);
  EXPECT_EQ(read.taken_at.millisecond, 123);
  EXPECT_EQ(read.thumbnail_png, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
  ASSERT_EQ(read.sections.size(), 3u);
  EXPECT_EQ(read.sections[1].bytes, std::vector<std::uint8_t>(5000, 7));
  ASSERT_NE(read.find(section_tag("MACH")), nullptr);
  EXPECT_EQ(read.find(section_tag("MACH"))->bytes, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  // A tag the state does not hold gives null, so callers have to check before they use the
  // section.
  EXPECT_EQ(read.find(section_tag("XXXX")), nullptr);
  // The repeated bytes are compressed.
  EXPECT_LT(bytes.size(), 1000u);
}

// The header can be read without an expectation, and the sections stay empty because the body is
// not unpacked into them.
TEST(StateFile, TheHeaderAloneGivesTheThumbnailAndTime) {
  StateFile header;
  ASSERT_EQ(decode_state_header(encode_state(sample_state()), header), "");
  EXPECT_EQ(header.thumbnail_png.size(), 4u);
  EXPECT_EQ(header.taken_at.second, 58);
  EXPECT_TRUE(header.sections.empty());
}

// The bytes are given as a function, so a state is encoded when its test runs and not while the
// table is being initialized.
struct Refusal {
  const char* name;
  std::vector<std::uint8_t> (*bytes)();
  const char* message;
};

std::vector<std::uint8_t> of_another_game() {
  StateFile s = sample_state();
  // Flipping the lowest bit turns the identity's last byte from 0x88 into 0x89; the smallest
  // difference is enough for a refusal.
  s.game_identity ^= 1;
  return encode_state(s);
}
std::vector<std::uint8_t> of_another_program_version() {
  StateFile s = sample_state();
  s.program_version = "1.2.4";
  return encode_state(s);
}
// encode_state writes the format version it finds in the state, which lets the tests make files on
// either side of version 2.
std::vector<std::uint8_t> of_a_format(std::uint32_t version) {
  StateFile s = sample_state();
  s.format_version = version;
  return encode_state(s);
}
// Version 1 kept no sound, media or open files.
std::vector<std::uint8_t> of_an_older_format() { return of_a_format(1); }
std::vector<std::uint8_t> of_a_newer_format() { return of_a_format(3); }
std::vector<std::uint8_t> cut_short() {
  std::vector<std::uint8_t> b = encode_state(sample_state());
  b.resize(b.size() - 3);
  return b;
}
std::vector<std::uint8_t> cut_in_the_header() {
  std::vector<std::uint8_t> b = encode_state(sample_state());
  // The 20 bytes left still begin as a state does, so the answer is that the state is damaged and
  // not that the file is no state.
  b.resize(20);
  return b;
}
std::vector<std::uint8_t> with_a_changed_byte() {
  std::vector<std::uint8_t> b = encode_state(sample_state());
  // The size stays the same and one bit differs near the end, so a check of lengths alone would
  // not notice it.
  b[b.size() - 10] ^= 0x40;
  return b;
}
std::vector<std::uint8_t> with_bytes_after_it() {
  std::vector<std::uint8_t> b = encode_state(sample_state());
  // The state before the extra byte is complete; the data has to end exactly where the state does.
  b.push_back(0);
  return b;
}
std::vector<std::uint8_t> not_a_state() { return {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0}; }
std::vector<std::uint8_t> empty() { return {}; }

const Refusal kRefusals[] = {
    {"AnotherGame", of_another_game, "the save state belongs to another game"},
    {"AnotherProgramVersion", of_another_program_version,
     "the save state was made by version 1.2.4 of the program; this is version 1.2.3"},
    {"AnOlderFormat", of_an_older_format, "the save state has format version 1; this program reads version 2"},
    {"ANewerFormat", of_a_newer_format, "the save state has format version 3; this program reads version 2"},
    {"CutShort", cut_short, "the save state is damaged (it is cut short or its contents were changed)"},
    {"CutInTheHeader", cut_in_the_header, "the save state is damaged (it is cut short or its contents were changed)"},
    {"AChangedByte", with_a_changed_byte, "the save state is damaged (it is cut short or its contents were changed)"},
    {"BytesAfterIt", with_bytes_after_it, "the save state is damaged (it is cut short or its contents were changed)"},
    {"NotAState", not_a_state, "the file is not a save state"},
    {"Empty", empty, "the file is not a save state"},
};

class StateRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(StateRefusal, IsRefusedWithItsMessageAndChangesNothing) {
  StateFile read;
  // The marker shows that a refused decode writes nothing into the result, not even the header
  // fields it had to read to find the mismatch.
  read.program_version = "untouched";
  EXPECT_EQ(decode_state(GetParam().bytes(), kExpected, read), GetParam().message);
  EXPECT_EQ(read.program_version, "untouched");
  EXPECT_TRUE(read.sections.empty());
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(States, StateRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(StateFile, IdentityHashIsFnv1a) {
  const std::uint8_t a[] = {'a'};
  // FNV-1a xors the byte in before it multiplies; the other order would give a different value
  // even for one byte.
  EXPECT_EQ(identity_hash(kIdentitySeed, a), 0xAF63DC4C8601EC8Cull);
  // No bytes means no step, so the seed comes back as it was.
  EXPECT_EQ(identity_hash(kIdentitySeed, {}), kIdentitySeed);
}

}  // namespace

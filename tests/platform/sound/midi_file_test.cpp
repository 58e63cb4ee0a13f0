// What the sequencer checks of a MIDI file before it plays it, and its clock.
#include "platform/sound/midi_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sound/disc_tracks.h"

namespace kobu::platform {

void PrintTo(const MidiNote& n, std::ostream* os) {
  *os << "{" << int{n.channel} << ", " << int{n.key} << ", " << int{n.velocity} << "}";
}

namespace {

std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
  std::vector<std::uint8_t> out;
  for (int b : list) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Format 0, 96 ticks a quarter: a tempo of 0.25 s a quarter at 0, a note (with running
// status) until 192, 1 s a quarter from 192, the end at 288.
const std::vector<std::uint8_t> kSmall = bytes({
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,                  //
    'M', 'T', 'r', 'k', 0, 0, 0, 26,                                    //
    0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,                           // 250000 us
    0x00, 0x90, 60, 100,                                                //
    0x81, 0x40, 60, 0,                                                  // running status, at 192
    0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,                           // 1000000 us
    0x60, 0xFF, 0x2F, 0x00,                                             // at 288
});

TEST(MidiFile, ReadsTheDivisionTempiAndEnd) {
  const auto info = parse_midi_file(kSmall);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->format, 0);
  EXPECT_EQ(info->ticks_per_quarter, 96);
  ASSERT_EQ(info->tempi.size(), 2u);
  EXPECT_EQ(info->tempi[1].tick, 192u);
  EXPECT_EQ(info->last_tick, 288u);
  struct Case {
    std::uint64_t ms, tick;
  };
  for (const Case c : {Case{0, 0}, Case{16, 6}, Case{250, 96}, Case{500, 192}, Case{1500, 288}})
    EXPECT_EQ(midi_tick_at_ms(*info, c.ms), c.tick) << c.ms;
  EXPECT_EQ(midi_us_at_tick(*info, 288), 1'500'000u);
  EXPECT_EQ(midi_us_at_tick(*info, 96), 250'000u);
}

TEST(MidiFile, RefusesWhatIsNotAFileOfFormatZeroOrOne) {
  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back(bytes({'M', 'T', 'h', 'd'}));
  auto format2 = kSmall;
  format2[9] = 2;
  bad.push_back(format2);
  auto cut = kSmall;
  cut.resize(cut.size() - 5);
  bad.push_back(cut);
  auto two_tracks_format0 = kSmall;
  two_tracks_format0[11] = 2;
  bad.push_back(two_tracks_format0);
  auto no_running_status = kSmall;
  no_running_status[22] = 0x40;  // a data byte where the first status belongs
  no_running_status[23] = 0x40;
  bad.push_back(no_running_status);
  bad.push_back(bytes({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}));
  for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(parse_midi_file(bad[i])) << i;
}

TEST(MidiFile, RealFilesOfBothFormatsParse) {
  const std::string folder = "/usr/share/games/dink/dink/Sound/";
  if (!std::filesystem::exists(folder + "dance.mid")) GTEST_SKIP() << "freedink-data is missing: ./dev setup installs it";
  struct Case {
    const char* name;
    int format;
  };
  for (const Case c : {Case{"dance.mid", 0}, Case{"12.mid", 1}, Case{"105.mid", 1}}) {
    std::ifstream in(folder + c.name, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    const auto info = parse_midi_file(file);
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(info->format, c.format) << c.name;
    EXPECT_GT(info->last_tick, 0u) << c.name;
  }
}

// Format 1, 96 ticks a quarter, two tracks. The first: a note of channel 0 from 0 to 100
// (ended by a note-on of velocity 0, with running status) and another on the same key from
// 150 to 200. The second: a chord of channel 1 at 0, one key ending at 50, the other at
// 300 where a new note begins.
const std::vector<std::uint8_t> kTwoTracks = bytes({
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,  //
    'M', 'T', 'r', 'k', 0, 0, 0, 18,                    //
    0x00, 0x90, 60, 90,                                 //
    0x64, 60, 0,                                        // at 100, running status
    0x32, 60, 70,                                       // at 150
    0x32, 0x80, 60, 0,                                  // at 200
    0x00, 0xFF, 0x2F, 0x00,                             //
    'M', 'T', 'r', 'k', 0, 0, 0, 25,                    //
    0x00, 0x91, 48, 40,                                 //
    0x00, 0x91, 52, 41,                                 //
    0x32, 0x81, 48, 0,                                  // at 50
    0x81, 0x7A, 0x81, 52, 0,                            // at 300
    0x00, 0x91, 55, 42,                                 //
    0x60, 0xFF, 0x2F, 0x00,                             // at 396
});

TEST(MidiFile, NotesSoundingAtATick) {
  struct Case {
    std::uint64_t tick;
    std::vector<MidiNote> notes;
  };
  const Case kCases[] = {
      {0, {}},  // what begins at the tick is the player's own
      {1, {{0, 60, 90}, {1, 48, 40}, {1, 52, 41}}},
      {50, {{0, 60, 90}, {1, 52, 41}}},  // what ends at the tick is over
      {100, {{1, 52, 41}}},
      {151, {{1, 52, 41}, {0, 60, 70}}},
      {299, {{1, 52, 41}}},
      {300, {}},
      {301, {{1, 55, 42}}},
      {5000, {{1, 55, 42}}},
  };
  for (const Case& c : kCases) EXPECT_EQ(midi_notes_sounding_at(kTwoTracks, c.tick), c.notes) << c.tick;
  EXPECT_EQ(midi_notes_sounding_at(kSmall, 1), (std::vector<MidiNote>{{0, 60, 100}}));
  EXPECT_EQ(midi_notes_sounding_at(kSmall, 192), std::vector<MidiNote>{});
  EXPECT_EQ(midi_notes_sounding_at(bytes({'M', 'T', 'h', 'd'}), 1), std::vector<MidiNote>{});
}

TEST(DiscTracks, TrackNumbersOfFileNames) {
  struct Case {
    const char* name;
    std::uint32_t track;
  };
  const Case cases[] = {{"track1.ogg", 1},  {"track01.wav", 1}, {"TRACK12.FLAC", 12}, {"Track07.Mp3", 7},
                        {"track.ogg", 0},   {"track123.ogg", 0}, {"track1.aac", 0},   {"track1", 0},
                        {"tracka.wav", 0},  {"xtrack1.wav", 0},  {"track00.wav", 0}};
  for (const Case& c : cases) EXPECT_EQ(disc_track_number(c.name), c.track) << c.name;
}

}  // namespace
}  // namespace kobu::platform

// The save state's oracle: a game run straight to T2 and the same game saved at T1 and
// restored in a new process that runs on to T2 end alike. The picture at T2 is the same
// byte for byte, every part of a state taken at T2 (the scripts' variables, tasks and
// random generator, the frames, the sound channels, MIDI and the disc, the open files) is
// the same, and the sound mixed from T1 on is the same sample for sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "services/states/state_file.h"
#include "tests/e2e/demo_game.h"
#include "tests/e2e/kobu_runner.h"
#include "tests/support/sound_files.h"
#include "tests/support/temp_dir.h"

namespace {

using kobu::testing::shell_quoted;
namespace states = kobu::services::states;

// A game in a folder of its own, run headless with timed input.
class Playground {
 public:
  virtual ~Playground() = default;
  virtual void play(int run_for_ms, const std::string& input, const std::string& more) = 0;
  virtual std::string folder(const std::string& relative) const = 0;
  // A file the game wrote, read at the end (empty when there is none).
  virtual std::string written() const { return ""; }
};

class Demo final : public Playground {
 public:
  void play(int run_for_ms, const std::string& input, const std::string& more) override {
    demo_.play("gdi", run_for_ms, input, more);
  }
  std::string folder(const std::string& relative) const override { return demo_.folder(relative); }
  std::string written() const override {
    std::error_code ignored;
    return std::filesystem::exists(demo_.save_file(), ignored) ? kobu::testing::read_file(demo_.save_file()) : "";
  }

 private:
  kobu::testing::DemoRun demo_;
};

// A 24-bit bottom-up BMP of `width` × `height` (width a multiple of 4) in a gradient.
std::string bitmap(int width, int height) {
  std::string b(54 + static_cast<std::size_t>(width * height * 3), '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  for (int i = 0; i < width * height; ++i) {
    b[54 + static_cast<std::size_t>(i) * 3] = static_cast<char>(i * 7);
    b[55 + static_cast<std::size_t>(i) * 3] = static_cast<char>(i * 3);
    b[56 + static_cast<std::size_t>(i) * 3] = static_cast<char>(255 - i);
  }
  return b;
}

// busy_scene: a looping Ogg stream, a looping WAVE stream (at `wave_rate`: other than the
// output's 44100 Hz, it goes through a rate converter), a file being written, random
// numbers, a picture loaded in the background every round and two more tasks.
class BusyScene final : public Playground {
 public:
  explicit BusyScene(std::uint32_t wave_rate) {
    const std::string built = KOBU_TEST_SCRIPTS_BUILT;
    dir_.write("Game/obj/tarnwick.o", kobu::testing::read_file(built + "/busy_scene.o"));
    dir_.write("Game/obj/busy_helper.o", kobu::testing::read_file(built + "/busy_helper.o"));
    dir_.write("Game/save/.keep", "");
    dir_.write("Game/loop.ogg",
               kobu::testing::encode_ogg(kobu::testing::sine_frames(1.3, 44100, 2, 330.0, 0.5), 2, 44100));
    std::vector<std::int16_t> blip(17640);
    for (std::size_t i = 0; i < blip.size(); ++i)
      blip[i] = static_cast<std::int16_t>(std::lround(9000.0 * std::sin(static_cast<double>(i) * 0.09)));
    dir_.write("Game/pic.bmp", bitmap(24, 16));
    dir_.write("Game/blip.wav", kobu::testing::make_wave(1, 1, wave_rate, 16, kobu::testing::pcm16(blip)));
  }
  void play(int run_for_ms, const std::string& input, const std::string& more) override {
    dir_.write("input.txt", input);
    const kobu::testing::KobuResult r = kobu::testing::run_kobu(
        "--headless -w --backend gdi --run-for " + std::to_string(run_for_ms) + " --input " + dir_ / "input.txt" +
        " --config-dir " + dir_ / "config" + " --appdata " + dir_ / "appdata" + more + " " + dir_ / "Game");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output, "");
  }
  std::string folder(const std::string& relative) const override { return dir_ / relative; }
  std::string written() const override { return kobu::testing::read_file(dir_ / "Game/save/journal.dat"); }

 private:
  kobu::testing::TempDir dir_;
};

enum class Game { Demo, Busy, BusyResampled };

struct Oracle {
  const char* name;
  Game game;
  int t1, t2;
  const char* input;
  // 0: the sound is the same sample for sample. A WAVE at another rate than the output's
  // goes through a rate converter whose filter state the library cannot give out: the
  // restored converter is fed the input it had last converted and lands on the same
  // sample, but its arithmetic runs on other block boundaries, so its samples may be 1 off
  // (the converter's own state then differs too, and the sound part is not compared).
  int sample_tolerance = 0;
};

const char* const kDemoToEnding = kobu::testing::kDemoKeys;

// The demo on the title (disc track 1), while the question is typed, from the answers
// shown (MIDI) through the tick of Down, while Down is held, during the movie (its pictures
// and sound), during the crossfade back to the title after the ending (which saves), and
// from the typing through the choice, the movie, the second disc track and the ending;
// the busy scene early on and while its file is written.
const Oracle kOracles[] = {
    {"DemoTitle", Game::Demo, 1200, 2400, kDemoToEnding},
    {"DemoTyping", Game::Demo, 3300, 4300, kDemoToEnding},
    {"DemoAnswers", Game::Demo, 3800, 4400, kDemoToEnding},
    {"DemoWhileDownIsHeld", Game::Demo, 4010, 4030, kDemoToEnding},
    {"DemoDuringTheMovie", Game::Demo, 5600, 6400, kDemoToEnding},
    {"DemoDuringTheCrossfade", Game::Demo, 9400, 10200, kDemoToEnding},
    {"DemoTypingToEnding", Game::Demo, 3300, 9000, kDemoToEnding},
    {"BusySceneEarly", Game::Busy, 1500, 3500, ""},
    {"BusySceneWhileWriting", Game::Busy, 3100, 6500, ""},
    {"BusySceneResampled", Game::BusyResampled, 2300, 4100, "", 1},
};

std::unique_ptr<Playground> make(Game game) {
  if (game == Game::Demo) return std::make_unique<Demo>();
  return std::make_unique<BusyScene>(game == Game::Busy ? 44100 : 22050);
}

// The input lines timed after `ms` of input time (which counts from the program's start).
std::string input_after(const std::string& input, int ms) {
  std::istringstream lines(input);
  std::string out;
  for (std::string line; std::getline(lines, line);)
    if (std::stoi(line) > ms) out += line + "\n";
  return out;
}

// Every section of a state file, by tag.
std::vector<states::StateSection> sections_of(const std::string& path) {
  const std::string bytes = kobu::testing::read_file(path);
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  states::StateFile header;
  EXPECT_EQ(states::decode_state_header(span, header), "");
  states::StateFile state;
  EXPECT_EQ(states::decode_state(span, {header.program_version, header.game_identity}, state), "");
  return state.sections;
}

std::string tag_name(std::uint32_t tag) {
  return {static_cast<char>(tag), static_cast<char>(tag >> 8), static_cast<char>(tag >> 16),
          static_cast<char>(tag >> 24)};
}

// The input time a state was taken at: its game clock (the first number of its host part),
// less the clock's reading at the program's start.
int input_time_of(const std::vector<states::StateSection>& sections) {
  constexpr int kClockAtStart = 100000;
  for (const states::StateSection& s : sections)
    if (s.tag == states::section_tag("HOST") && s.bytes.size() >= 4)
      return static_cast<int>(s.bytes[0] | s.bytes[1] << 8 | s.bytes[2] << 16 | s.bytes[3] << 24) - kClockAtStart;
  ADD_FAILURE() << "the state has no host part";
  return 0;
}

class StateOracle : public ::testing::TestWithParam<Oracle> {};

TEST_P(StateOracle, RestoredRunEndsAsTheStraightOne) {
  const Oracle& o = GetParam();
  // The saved and the restored run share their folders, as a player's runs do: what the
  // game wrote to disk before T1 is there for the restored run.
  auto straight = make(o.game), player = make(o.game);
  auto outputs = [](Playground& p, const std::string& run, int at) {
    return " --screenshot " + shell_quoted(p.folder(run + ".png")) + " --audio-out " +
           shell_quoted(p.folder(run + ".wav")) + " --save-state-at " + std::to_string(at) + " " +
           shell_quoted(p.folder(run + ".state"));
  };
  straight->play(o.t2, o.input, outputs(*straight, "end", o.t2));
  player->play(o.t1, o.input, outputs(*player, "saved", o.t1));
  const int t1_input = input_time_of(sections_of(player->folder("saved.state")));
  player->play(o.t2, input_after(o.input, t1_input),
               outputs(*player, "end", o.t2) + " --load-state " + shell_quoted(player->folder("saved.state")));
  Playground* restored = player.get();
  Playground* saved = player.get();

  EXPECT_TRUE(kobu::testing::read_file(restored->folder("end.png")) ==
              kobu::testing::read_file(straight->folder("end.png")));
  EXPECT_TRUE(restored->written() == straight->written());

  const std::vector<states::StateSection> want = sections_of(straight->folder("end.state"));
  const std::vector<states::StateSection> got = sections_of(restored->folder("end.state"));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(tag_name(got[i].tag), tag_name(want[i].tag));
    const auto [at, ignored] = std::mismatch(want[i].bytes.begin(), want[i].bytes.end(), got[i].bytes.begin(),
                                             got[i].bytes.end());
    if (o.sample_tolerance > 0 && want[i].tag == states::section_tag("SOUN")) continue;
    EXPECT_TRUE(got[i].bytes == want[i].bytes)
        << "the " << tag_name(want[i].tag) << " part differs from byte " << (at - want[i].bytes.begin()) << " of "
        << want[i].bytes.size() << " (" << got[i].bytes.size() << " restored)";
  }

  // The sound: the saved run's recording ends at T1, and from there on the restored run
  // mixes what the straight run mixed.
  const auto all = kobu::testing::read_wave16(kobu::testing::read_file(straight->folder("end.wav"))).samples;
  const auto until_t1 = kobu::testing::read_wave16(kobu::testing::read_file(saved->folder("saved.wav"))).samples;
  const auto resumed = kobu::testing::read_wave16(kobu::testing::read_file(restored->folder("end.wav"))).samples;
  ASSERT_EQ(resumed.size(), all.size());
  ASSERT_LT(until_t1.size(), all.size());
  EXPECT_TRUE(std::equal(until_t1.begin(), until_t1.end(), all.begin()));
  std::size_t first = all.size(), last = 0;
  int most = 0;
  for (std::size_t i = until_t1.size(); i < all.size(); ++i) {
    if (all[i] == resumed[i]) continue;
    first = std::min(first, i);
    last = i;
    most = std::max(most, std::abs(all[i] - resumed[i]));
  }
  const std::string where = "frames " + std::to_string((first - until_t1.size()) / 2) + " to " +
                            std::to_string((last - until_t1.size()) / 2) + " after T1 differ, by at most " +
                            std::to_string(most);
  if (o.sample_tolerance == 0) EXPECT_EQ(first, all.size()) << where;
  else EXPECT_LE(most, o.sample_tolerance) << where;
  // Something was heard after T1: the comparison is of sound, not of silence.
  EXPECT_TRUE(std::any_of(all.begin() + static_cast<std::ptrdiff_t>(until_t1.size()), all.end(),
                          [](std::int16_t v) { return v != 0; }));
}

INSTANTIATE_TEST_SUITE_P(Moments, StateOracle, ::testing::ValuesIn(kOracles),
                         [](const ::testing::TestParamInfo<Oracle>& info) { return std::string(info.param.name); });

}  // namespace

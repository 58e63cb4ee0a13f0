// Save states on a desktop, heard: the program plays through SDL's "disk" audio driver,
// which writes what the mixer gives the device to a file (raw 16-bit little-endian stereo
// at 44100 Hz, the format the program asks for) at the pace of a real device. The game
// plays a sound at full volume, alone, so the mixer's output is the file's samples as they
// stand; every frame of it is different, so a frame says where in the sound it is. F5
// keeps the state, a key stops that sound and plays another, F9 loads the state: from
// there the output is the first sound again, sample for sample, from the frame the mixer
// was about to play when the state was taken, and the second sound is heard no more.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/sound_system.h"
#include "base/state_bytes.h"
#include "services/states/state_file.h"
#include "tests/e2e/sdl/kobu_x11_fixture.h"

namespace kobu::testing {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kFirstFrames = 20 * kRate;   // longer than the test runs
constexpr std::size_t kSecondFrames = 20 * kRate;
constexpr std::uint32_t kSecondBase = 0x80000000u;  // the second sound's frames: other numbers
constexpr std::size_t kCompared = kRate / 2;        // half a second compared after F9

// A stereo frame as one number: left in the low half, right in the high half.
using Frame = std::uint32_t;

// A bijection of 32-bit numbers that looks like noise: distinct numbers give distinct frames.
Frame frame_of(std::uint32_t i) {
  std::uint32_t x = i * 0x9E3779B1u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  return x;
}

std::vector<Frame> sound_frames(std::uint32_t base, std::size_t count) {
  std::vector<Frame> frames(count);
  for (std::size_t i = 0; i < count; ++i) frames[i] = frame_of(base + static_cast<std::uint32_t>(i));
  return frames;
}

// A 16-bit stereo 44100 Hz PCM WAVE file of those frames.
std::string wave_of(const std::vector<Frame>& frames) {
  const auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  const auto data_bytes = static_cast<std::uint32_t>(frames.size() * 4);
  std::string s = "RIFF" + u32(36 + data_bytes) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(kRate) +
                  u32(kRate * 4) + u16(4) + u16(16) + "data" + u32(data_bytes);
  for (const Frame f : frames) s += u32(f);  // little-endian: left, then right
  return s;
}

struct Heard {
  int sound = 0;  // 0 none of the two, 1 the first, 2 the second
  std::size_t index = 0;
};

class StateSoundOnX11 : public KobuOnX11 {
 protected:
  void SetUp() override {
    KobuOnX11::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    first_ = sound_frames(1, kFirstFrames);  // from 1: the bijection takes 0 to 0
    second_ = sound_frames(kSecondBase, kSecondFrames);
    for (std::size_t i = 0; i < first_.size(); ++i) where_.emplace(first_[i], Heard{1, i});
    for (std::size_t i = 0; i < second_.size(); ++i) where_.emplace(second_[i], Heard{2, i});
    // Every frame of both is its own, and none is silence.
    ASSERT_EQ(where_.size(), kFirstFrames + kSecondFrames);
    ASSERT_EQ(where_.count(0), 0u);
  }

  Heard heard(Frame f) const {
    const auto it = where_.find(f);
    return it == where_.end() ? Heard{} : it->second;
  }

  // The frames the device has been given so far.
  std::vector<Frame> output_frames() const {
    const std::string bytes = read_file(dir_ / "device.raw");
    std::vector<Frame> frames(bytes.size() / 4);
    std::memcpy(frames.data(), bytes.data(), frames.size() * 4);
    return frames;
  }

  bool key(XWindow window, const std::string& keys) {
    return shell("timeout 10 xdotool windowfocus --sync " + std::to_string(window) + " key " + keys);
  }
  bool title_starts(XWindow window, const std::string& start) {
    return wait_until([&] { return x_.title(window).rfind(start, 0) == 0; });
  }
  // Waits until the device has been given `frames` more frames than now.
  bool output_grows_by(std::size_t frames) {
    const std::size_t now = output_frames().size();
    return wait_until([&] { return output_frames().size() >= now + frames; });
  }

  std::string quick_state() {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ / "appdata"))
      if (entry.is_regular_file() && entry.path().filename() == "quick.state") return read_file(entry.path());
    return {};
  }

  // Where in the first sound the mixer was in the quick state: the frame at its channel's
  // play cursor.
  std::optional<std::size_t> first_sound_position_in_state() {
    const std::string file = quick_state();
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
    services::states::StateFile header, state;
    if (!services::states::decode_state_header(bytes, header).empty()) return std::nullopt;
    const std::string refused =
        services::states::decode_state(bytes, {header.program_version, header.game_identity}, state);
    EXPECT_EQ(refused, "");
    const services::states::StateSection* sound = state.find(services::states::section_tag("SOUN"));
    if (sound == nullptr) return std::nullopt;
    base::StateReader in(sound->bytes);
    audio::SoundSnapshot snapshot;
    if (!audio::SoundSystem::read_state(in, snapshot)) return std::nullopt;
    for (const auto& channel : snapshot.channels) {
      if (!channel || channel->file_name != "first.wav" || !channel->buffer) continue;
      const audio::BufferRecord& b = *channel->buffer;
      if (b.position + 4 > b.memory.size()) return std::nullopt;
      Frame f = 0;
      std::memcpy(&f, b.memory.data() + b.position, 4);
      const Heard h = heard(f);
      if (h.sound == 1) return h.index;
    }
    return std::nullopt;
  }

  std::vector<Frame> first_, second_;
  std::unordered_map<Frame, Heard> where_;
};

TEST_F(StateSoundOnX11, F9PlaysTheSoundOnFromTheSampleItHadReachedAtF5) {
  dir_.write("Game/save/.keep", "");
  dir_.write("Game/obj/tarnwick.o", read_file(std::string(KOBU_TEST_SCRIPTS_BUILT) + "/switch_sound.o"));
  dir_.write("Game/first.wav", wave_of(first_));
  dir_.write("Game/second.wav", wave_of(second_));
  start_kobu(dir_ / "Game", "--backend gdi --scale 2",
             "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + dir_ / "device.raw");
  const std::optional<XWindow> found = wait_for_window("sound first");
  ASSERT_TRUE(found) << "the game window did not appear\n" << output();
  const XWindow window = *found;
  ASSERT_TRUE(output_grows_by(kRate / 4)) << "the disk driver wrote nothing\n" << output();

  ASSERT_TRUE(key(window, "F5"));
  ASSERT_TRUE(title_starts(window, "sound first - ステートを保存しました")) << x_.title(window) << output();
  ASSERT_TRUE(key(window, "x"));
  ASSERT_TRUE(title_starts(window, "sound second")) << x_.title(window);
  ASSERT_TRUE(output_grows_by(kRate / 4));
  ASSERT_TRUE(key(window, "F9"));
  ASSERT_TRUE(title_starts(window, "sound first - ステートを読み込みました")) << x_.title(window) << output();

  const std::optional<std::size_t> at_f5 = first_sound_position_in_state();
  ASSERT_TRUE(at_f5) << "no playing first sound in the quick state";
  ASSERT_LT(*at_f5 + kCompared, kFirstFrames);

  // The output: the first sound from its start, the second once the key came (the first
  // sound stopped), then after F9 the first sound again from the frame it had reached.
  std::vector<Frame> out;
  std::size_t second_start = 0, resumed = 0;
  const auto analyse = [&] {
    out = output_frames();
    second_start = resumed = 0;
    for (std::size_t i = 0; i < out.size() && second_start == 0; ++i)
      if (heard(out[i]).sound == 2) second_start = i;
    if (second_start == 0) return false;
    for (std::size_t i = second_start; i < out.size(); ++i)
      if (out[i] == first_[*at_f5]) {
        resumed = i;
        return out.size() >= resumed + kCompared;
      }
    return false;
  };
  const auto first_heard_again = [&]() -> std::string {
    for (std::size_t i = second_start; i < out.size(); ++i)
      if (heard(out[i]).sound == 1) return "its frame " + std::to_string(heard(out[i]).index);
    return "nothing of it";
  };
  ASSERT_TRUE(wait_until(analyse)) << "after F9 the first sound's frame " << *at_f5 << " was not heard ("
                                   << first_heard_again() << " was); " << out.size()
                                   << " frames out, the second sound from " << second_start;
  std::size_t second_end = resumed;
  while (second_end > second_start && heard(out[second_end - 1]).sound != 2) --second_end;

  // Before the key: the first sound alone from its start, past the frame kept at F5.
  std::size_t first_start = 0;
  while (first_start < second_start && out[first_start] == 0) ++first_start;
  ASSERT_LT(first_start, second_start);
  ASSERT_EQ(heard(out[first_start]).sound, 1);
  const std::size_t first_from = heard(out[first_start]).index;
  std::size_t first_end = first_start;
  while (first_end < second_start && heard(out[first_end]).sound == 1) ++first_end;
  std::size_t mismatched_before = 0;
  for (std::size_t i = first_start; i < first_end; ++i)
    mismatched_before += out[i] != first_[first_from + (i - first_start)];
  EXPECT_EQ(mismatched_before, 0u);
  EXPECT_GT(first_from + (first_end - first_start), *at_f5);
  // The second sound played alone between, a quarter of a second at least, in order.
  std::size_t mismatched_second = 0;
  const std::size_t second_from = heard(out[second_start]).index;
  for (std::size_t i = second_start; i < second_end; ++i)
    mismatched_second += out[i] != second_[second_from + (i - second_start)];
  EXPECT_EQ(mismatched_second, 0u);
  EXPECT_GE(second_end - second_start, kRate / 4);

  // After F9: nothing but silence until the first sound goes on, then half a second of it,
  // sample for sample, from the frame it had reached; the second sound never again.
  std::size_t noise = 0;
  for (std::size_t i = second_end; i < resumed; ++i) noise += out[i] != 0;
  EXPECT_EQ(noise, 0u) << "frames between the second sound's last and the first sound's return";
  std::size_t mismatched = 0;
  for (std::size_t i = 0; i < kCompared; ++i) mismatched += out[resumed + i] != first_[*at_f5 + i];
  EXPECT_EQ(mismatched, 0u) << "of " << kCompared << " frames from " << *at_f5;
  std::size_t second_again = 0;
  for (std::size_t i = resumed; i < out.size(); ++i) second_again += heard(out[i]).sound == 2;
  EXPECT_EQ(second_again, 0u);
}

}  // namespace
}  // namespace kobu::testing

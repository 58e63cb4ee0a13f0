#pragma once
// MIDI files through the sequencer, disc tracks through the CD player, and the volumes of
// the mixer's lines: the state scripts reach with the sound bank's MIDI, CD and mixer
// commands. The main thread only; the devices report back through MM_MCINOTIFY, which the
// window procedure hands to mci_notify.
#include <array>
#include <cstdint>
#include <string>

#include "base/state_bytes.h"

#include "base/host_state.h"
#include "base/settings.h"
#include "data/resources.h"
#include "platform/platform.h"

namespace kobu::audio {

// The media's part of a save state, read on its own before anything changes.
struct MediaSnapshot {
  std::string media_root;
  std::int32_t midi_switch = 1, midi_request = 0, midi_loop = 0;
  std::string midi_path;
  bool midi_open = false;
  platform::MciPlayback midi;
  bool midi_notify = false;  // the end is still to be told
  bool cd_open = false;
  std::int32_t cd_track = 0, cd_track_count = 0, cd_loop_track = -1;
  platform::MciPlayback cd;
  bool cd_notify = false;
  std::array<platform::MixLineSetting, platform::kMixLines> lines{};
};

class MediaPlayback {
 public:
  MediaPlayback(platform::Platform& platform, base::Settings& settings, base::HostState& state,
                data::Resources& resources);
  MediaPlayback(const MediaPlayback&) = delete;
  MediaPlayback& operator=(const MediaPlayback&) = delete;

  void midi_play(const std::string& path, std::int32_t loop);
  void midi_stop();
  void midi_replay();
  void cd_play(std::int32_t track, std::int32_t loop);
  void cd_replay();
  void cd_stop();
  std::int32_t mixer_volume(std::int32_t line, std::int32_t value);
  void mci_notify(std::uint32_t status, platform::MciDeviceId device);

  // The commands' own steps: 1280, 1281 and 1287.
  void play_midi_command(const std::string& name, std::int32_t loop);
  void stop_midi_command();
  std::int32_t midi_switch_command(std::int32_t n);

  std::int32_t midi_request() const { return midi_request_; }
  const std::string& midi_path() const { return midi_path_; }
  std::int32_t midi_loop() const { return midi_loop_; }
  platform::MciDeviceId midi_device() const { return midi_device_; }
  platform::MciDeviceId cd_device() const { return cd_device_; }
  std::int32_t cd_track() const { return cd_track_; }
  std::int32_t cd_track_count() const { return cd_track_count_; }
  std::int32_t cd_loop_track() const { return cd_loop_track_; }

  // A save state's part (media_state.cpp): the game disc's folder, the MIDI and CD records, where each device's
  // playback stands, and the mixer's lines.
  void save_state(base::StateWriter& out);
  static bool read_state(base::StateReader& in, MediaSnapshot& out);
  // The devices closed and opened again as the snapshot had them, each at its sample.
  void restore_state(const MediaSnapshot& snapshot);

 private:
  void pump();
  // The play command of a track: to the next one, the last to the end of the disc.
  bool play_track(std::int32_t track);
  std::string full_path(const std::string& path);

  platform::Platform& platform_;
  base::Settings& settings_;
  base::HostState& state_;
  data::Resources& resources_;

  platform::MciDeviceId midi_device_ = platform::kNoMciDevice;
  std::int32_t midi_request_ = 0;
  std::string midi_path_;
  std::int32_t midi_loop_ = 0;

  platform::MciDeviceId cd_device_ = platform::kNoMciDevice;
  std::int32_t cd_track_ = 0;
  std::int32_t cd_track_count_ = 0;
  std::int32_t cd_loop_track_ = -1;
};

}  // namespace kobu::audio

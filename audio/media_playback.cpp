/*
 * Plays MIDI files and disc tracks through MCI devices, and reads or sets the volumes of mixer
 * lines. A play opens a device, keeps its id and names the main window for the notice; mci_notify
 * later matches that id to loop the sound or close the device. The MIDI side also remembers its
 * path and a request, so that music switched off can start again when it is switched on. Window
 * messages are pumped between the device steps.
 */
#include "audio/media_playback.h"

#include <algorithm>
#include <cstdio>

#include "base/message_pump.h"

namespace kobu::audio {
namespace {

using platform::kNoMciDevice;

// Where a looping MIDI file starts again: after the first 16 units of the sequencer's time
// format, milliseconds (the sequencer's default, never changed here).
constexpr std::uint32_t kMidiLoopStart = 16;
// A full path keeps to the system's path buffer of 260 bytes, its terminator included.
constexpr std::size_t kMaxPath = 259;

}  // namespace

MediaPlayback::MediaPlayback(platform::Platform& platform, base::Settings& settings, base::HostState& state,
                             data::Resources& resources)
    : platform_(platform), settings_(settings), state_(state), resources_(resources) {}

void MediaPlayback::pump() { base::pump_messages(platform_.windows()); }

// A leading slash or a colon in second place counts as absolute, so "C:a.mid" stays as it is.
// Anything else goes behind the current directory, and a result that is too long is cut rather
// than refused.
std::string MediaPlayback::full_path(const std::string& path) {
  const bool absolute = (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() >= 2 && path[1] == ':');
  std::string full = path;
  if (!absolute) {
    std::string dir = platform_.files().current_directory();
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    full = dir + path;
  }
  if (full.size() > kMaxPath) full.resize(kMaxPath);
  return full;
}

// The path is stored even while the switch is 0, so that midi_replay has it later. A failed open
// or play sets the switch to 0, and further calls then return early until it is turned on. An
// earlier file has to be stopped first, because midi_device_ is overwritten.
void MediaPlayback::midi_play(const std::string& path, std::int32_t loop) {
  midi_path_ = full_path(path);
  if (settings_.midi_switch == 0) return;
  midi_loop_ = loop;
  platform::Mci* mci = platform_.mci();
  platform::MciDeviceId device = kNoMciDevice;
  if (!mci || !mci->open_sequencer(midi_path_, device)) {
    pump();
    settings_.midi_switch = 0;
    return;
  }
  pump();
  midi_device_ = device;
  platform::MciPlayRequest play;
  play.notify = state_.main_window;
  if (!mci->play(device, play)) {
    mci->close(device);
    midi_device_ = kNoMciDevice;
    midi_request_ = 0;
    pump();
    settings_.midi_switch = 0;
    return;
  }
  pump();
}

// Leaves midi_request_ alone, which lets midi_replay start the file again; stop_midi_command is
// the one that also drops the request.
void MediaPlayback::midi_stop() {
  if (midi_device_ == kNoMciDevice) return;
  if (platform::Mci* mci = platform_.mci()) mci->close(midi_device_);
  midi_device_ = kNoMciDevice;
  pump();
}

void MediaPlayback::midi_replay() {
  if (midi_request_ != 0) midi_play(midi_path_, midi_loop_);
}

void MediaPlayback::play_midi_command(const std::string& name, std::int32_t loop) {
  if (midi_request_ != 0) midi_stop();
  const std::string file = name + ".mid";
  std::string path;
  platform::FileSystem& files = platform_.files();
  // Opened only to see whether the file exists: first under the bare name, then under the media
  // root. If neither opens, nothing new is started.
  if (std::FILE* f = files.open_file(file, "rb")) {
    std::fclose(f);
    path = file;
  } else {
    const std::string under_root = resources_.media_root() + file;
    std::FILE* g = files.open_file(under_root, "rb");
    if (!g) return;
    std::fclose(g);
    path = under_root;
  }
  midi_request_ = 0;
  midi_play(path, loop);
  // Loop 0 is kept as 1 and loop 1 as 2, since 0 means no request. It is set even if the switch
  // kept midi_play from starting anything.
  midi_request_ = loop + 1;
}

void MediaPlayback::stop_midi_command() {
  midi_stop();
  midi_request_ = 0;
}

std::int32_t MediaPlayback::midi_switch_command(std::int32_t n) {
  const std::int32_t before = settings_.midi_switch;
  if (n == 0) {
    if (before == 1) midi_stop();
    settings_.midi_switch = 0;
  } else if (n == 1) {
    // The switch must be 1 before the replay, or midi_play would return at once. If that replay
    // fails the switch is 0 again, and the caller gets this 0 back.
    settings_.midi_switch = 1;
    if (before != 1) midi_replay();
  }
  return settings_.midi_switch;
}

// Needs cd_track_count_ to be set already: with 5 tracks, track 2 runs from 2 to 3, while track 5
// gets no end position.
bool MediaPlayback::play_track(std::int32_t track) {
  platform::MciPlayRequest play;
  play.has_from = true;
  play.from = platform::mci_make_tmsf(static_cast<std::uint32_t>(track));
  if (track != cd_track_count_) {
    play.has_to = true;
    play.to = platform::mci_make_tmsf(static_cast<std::uint32_t>(track + 1));
  }
  play.notify = state_.main_window;
  platform::Mci* mci = platform_.mci();
  return mci && mci->play(cd_device_, play);
}

void MediaPlayback::cd_play(std::int32_t track, std::int32_t loop) {
  const std::string root = resources_.media_root();
  if (root.empty()) return;
  // Another play while a track plays: that one is stopped first, so its device is not
  // left open.
  cd_stop();
  platform::Mci* mci = platform_.mci();
  platform::MciDeviceId device = kNoMciDevice;
  // The disc is a folder here: the device is given the whole root, not only its drive.
  if (!mci || !mci->open_cd_audio(root, device)) return;
  pump();
  cd_device_ = device;
  // Must come before any play, because play_track gives its positions as track numbers.
  if (!mci->set_time_format(device, platform::MciTimeFormat::Tmsf)) {
    mci->close(device);
    cd_device_ = kNoMciDevice;
    return;
  }
  std::uint32_t tracks = 0;
  cd_track_count_ = mci->number_of_tracks(device, tracks) ? static_cast<std::int32_t>(tracks) : 0;
  cd_track_ = track;
  play_track(track);
  pump();
  cd_loop_track_ = loop != 0 ? track : -1;
}

void MediaPlayback::cd_replay() {
  play_track(cd_track_);
  pump();
}

void MediaPlayback::cd_stop() {
  if (cd_device_ == kNoMciDevice) return;
  platform::Mci* mci = platform_.mci();
  if (mci) mci->stop(cd_device_);
  pump();
  if (mci) mci->close(cd_device_);
  cd_device_ = kNoMciDevice;
  pump();
}

void MediaPlayback::mci_notify(std::uint32_t status, platform::MciDeviceId device) {
  // An idle side holds kNoMciDevice too, so without this test such a notice would match it.
  if (device == kNoMciDevice) return;
  if (device == cd_device_) {
    if (status == platform::MCI_NOTIFY_SUCCESSFUL && cd_loop_track_ >= 0)
      cd_replay();
    else
      cd_stop();
  } else if (device == midi_device_) {
    // Only a loop value of exactly 1 repeats; any other value, or a status other than success,
    // closes the device.
    if (status == platform::MCI_NOTIFY_SUCCESSFUL && midi_loop_ == 1) {
      platform::MciPlayRequest play;
      play.has_from = true;
      play.from = kMidiLoopStart;
      play.notify = state_.main_window;
      platform::Mci* mci = platform_.mci();
      if (!mci || !mci->play(midi_device_, play)) midi_stop();
    } else {
      midi_stop();
    }
  }
}

// A value of -1 mutes and keeps the volume as read, 0 or more unmutes and sets it, and anything
// below -1 only queries. The line is read again at the end, so the result is what the mixer
// reports: its volume, -1 when muted, or -2 for a bad line or a failed read.
std::int32_t MediaPlayback::mixer_volume(std::int32_t line, std::int32_t value) {
  if (line < 0 || line >= platform::kMixLines) return -2;
  platform::Sound& sound = platform_.sound();
  const auto which = static_cast<platform::MixLine>(line);
  platform::MixLineSetting setting;
  if (!sound.mix_line(which, setting)) return -2;
  if (value == -1) {
    setting.mute = true;
  } else if (value >= 0) {
    // The control's range is 0–65535: a larger value is held at its top.
    setting.mute = false;
    setting.volume = std::min<std::uint32_t>(static_cast<std::uint32_t>(value), platform::kMixVolumeMax);
  }
  if (value >= -1) sound.set_mix_line(which, setting);
  if (!sound.mix_line(which, setting)) return -2;
  return setting.mute ? -1 : static_cast<std::int32_t>(setting.volume);
}

}  // namespace kobu::audio

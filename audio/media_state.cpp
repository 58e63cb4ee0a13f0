// MIDI, CD and the mixer's lines in a save state. A device is kept as the play request it
// was last given and the frames it has played since: restored, it plays the same request
// and moves on as many frames unheard, which lands synthesis and decoding on the very
// sample (both are driven by the samples rendered alone).
#include "audio/media_playback.h"

namespace kobu::audio {
namespace {

constexpr std::size_t kMaxPathBytes = 4096;

void write_playback(base::StateWriter& out, const platform::MciPlayback& p) {
  out.u8(p.playing ? 1 : 0);
  out.u8(p.request.has_from ? 1 : 0);
  out.u32(p.request.from);
  out.u8(p.request.has_to ? 1 : 0);
  out.u32(p.request.to);
  out.u8(p.request.notify != platform::kNoWindow ? 1 : 0);
  out.u64(p.frames);
}

platform::MciPlayback read_playback(base::StateReader& in, bool& notify) {
  platform::MciPlayback p;
  p.playing = in.u8() != 0;
  p.request.has_from = in.u8() != 0;
  p.request.from = in.u32();
  p.request.has_to = in.u8() != 0;
  p.request.to = in.u32();
  notify = in.u8() != 0;
  p.frames = in.u64();
  return p;
}

}  // namespace

void MediaPlayback::save_state(base::StateWriter& out) {
  platform::Mci* mci = platform_.mci();
  auto playback_of = [&](platform::MciDeviceId device) {
    platform::MciPlayback p;
    if (device != platform::kNoMciDevice && mci && !mci->playback(device, p)) p = {};
    return p;
  };
  out.text(resources_.media_root());
  out.i32(settings_.midi_switch);
  out.i32(midi_request_);
  out.i32(midi_loop_);
  out.text(midi_path_);
  out.u8(midi_device_ != platform::kNoMciDevice ? 1 : 0);
  write_playback(out, playback_of(midi_device_));
  out.u8(cd_device_ != platform::kNoMciDevice ? 1 : 0);
  out.i32(cd_track_);
  out.i32(cd_track_count_);
  out.i32(cd_loop_track_);
  write_playback(out, playback_of(cd_device_));
  for (int line = 0; line < platform::kMixLines; ++line) {
    platform::MixLineSetting setting;
    platform_.sound().mix_line(static_cast<platform::MixLine>(line), setting);
    out.u32(setting.volume);
    out.u8(setting.mute ? 1 : 0);
  }
}

bool MediaPlayback::read_state(base::StateReader& in, MediaSnapshot& out) {
  MediaSnapshot s;
  s.media_root = in.text(kMaxPathBytes);
  s.midi_switch = in.i32();
  s.midi_request = in.i32();
  s.midi_loop = in.i32();
  s.midi_path = in.text(kMaxPathBytes);
  s.midi_open = in.u8() != 0;
  s.midi = read_playback(in, s.midi_notify);
  s.cd_open = in.u8() != 0;
  s.cd_track = in.i32();
  s.cd_track_count = in.i32();
  s.cd_loop_track = in.i32();
  s.cd = read_playback(in, s.cd_notify);
  for (platform::MixLineSetting& line : s.lines) {
    line.volume = in.u32();
    line.mute = in.u8() != 0;
    in.expect(line.volume <= platform::kMixVolumeMax);
  }
  if (!in.ok()) return false;
  out = std::move(s);
  return true;
}

void MediaPlayback::restore_state(const MediaSnapshot& s) {
  midi_stop();
  cd_stop();
  for (int line = 0; line < platform::kMixLines; ++line)
    platform_.sound().set_mix_line(static_cast<platform::MixLine>(line), s.lines[static_cast<std::size_t>(line)]);
  // The disc the game found: where CD tracks and media files are looked for.
  resources_.set_media_root(s.media_root);
  settings_.midi_switch = s.midi_switch;
  midi_request_ = s.midi_request;
  midi_loop_ = s.midi_loop;
  midi_path_ = s.midi_path;
  cd_track_ = s.cd_track;
  cd_track_count_ = s.cd_track_count;
  cd_loop_track_ = s.cd_loop_track;
  platform::Mci* mci = platform_.mci();
  if (!mci) return;
  // The window told at the end is this run's main window.
  auto told = [&](platform::MciPlayback playback, bool notify) {
    playback.request.notify = notify ? state_.main_window : platform::kNoWindow;
    return playback;
  };
  if (s.midi_open) {
    platform::MciDeviceId device = platform::kNoMciDevice;
    if (mci->open_sequencer(midi_path_, device)) {
      if (mci->resume(device, told(s.midi, s.midi_notify))) midi_device_ = device;
      else mci->close(device);
    }
  }
  const std::string root = resources_.media_root();
  if (s.cd_open && !root.empty()) {
    platform::MciDeviceId device = platform::kNoMciDevice;
    if (mci->open_cd_audio(root, device)) {
      if (mci->set_time_format(device, platform::MciTimeFormat::Tmsf) && mci->resume(device, told(s.cd, s.cd_notify)))
        cd_device_ = device;
      else mci->close(device);
    }
  }
}

}  // namespace kobu::audio
